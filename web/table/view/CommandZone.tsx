import type { TableCard, TablePlayer } from '../types';
import { CardView } from './CardView';
import type { TableHandlers } from './handlers';

interface Props {
  player: TablePlayer;
  commander: TableCard | undefined;
  own: boolean;
  localPlayerId: string;
  handlers: TableHandlers;
}

/** The fourth row of the zone column: the commander while it is in the command zone, and its tax. */
export function CommandZone({ player, commander, own, localPlayerId, handlers }: Props) {
  const inZone = commander !== undefined && commander.zone === 'commander';
  const tax = (delta: number) => handlers.dispatch({ type: 'CHANGE_COMMANDER_TAX', playerId: player.id, delta });
  if (!own) {
    if (!inZone) return <div className="command-zone command-zone--empty" />;
    return (
      <div className="command-zone command-zone--opponent">
        <CardView card={commander} localPlayerId={localPlayerId} handlers={handlers} variant="compact" previewOnly />
        <span className="command-zone__tax">Tax {player.commanderTax}</span>
      </div>
    );
  }
  return (
    <div className="command-zone command-zone--own" data-drop-zone="commander">
      <span className="command-zone__label">Commander</span>
      <span className="command-zone__tax-control">
        <button type="button" aria-label="Lower commander tax" onClick={() => tax(-1)}>
          −
        </button>
        <span>Tax {player.commanderTax}</span>
        <button type="button" aria-label="Raise commander tax" onClick={() => tax(1)}>
          +
        </button>
      </span>
      {inZone ? (
        <CardView card={commander} localPlayerId={localPlayerId} handlers={handlers} variant="compact" />
      ) : (
        <span className="command-zone__placeholder">Command zone</span>
      )}
    </div>
  );
}
