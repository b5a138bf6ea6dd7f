import type { TableState } from '../types';
import { Avatar } from './Avatar';
import type { TableHandlers } from './handlers';

/** The local player's commander damage from every other player at the table. */
export function CommanderDamageStrip({ state, handlers }: { state: TableState; handlers: TableHandlers }) {
  const me = state.players[state.localPlayerId];
  if (!me) return null;
  const sources = Object.keys(me.commanderDamage).filter((id) => id !== me.id && Object.hasOwn(state.players, id));
  const change = (sourcePlayerId: string, delta: number) =>
    handlers.dispatch({ type: 'CHANGE_COMMANDER_DAMAGE', playerId: me.id, sourcePlayerId, delta });
  return (
    <div className="commander-damage">
      {sources.map((id) => {
        const source = state.players[id];
        return (
          <span key={id} className="commander-damage__group" title={`Commander damage from ${source.name}`}>
            <button
              type="button"
              aria-label={`Remove commander damage from ${source.name}`}
              onClick={() => change(id, -1)}
            >
              −
            </button>
            <Avatar player={source} className="commander-damage__avatar" />
            <span className="commander-damage__value">{me.commanderDamage[id]}</span>
            <button type="button" aria-label={`Add commander damage from ${source.name}`} onClick={() => change(id, 1)}>
              +
            </button>
          </span>
        );
      })}
    </div>
  );
}
