import { memo } from 'react';
import type { TableState } from '../types';
import { Battlefield } from './Battlefield';
import type { TableHandlers } from './handlers';
import { HandBox } from './HandBox';
import { PlayerPanel } from './PlayerPanel';
import { useZoneCards } from './useZoneCards';
import { ZoneColumn } from './ZoneColumn';

interface Props {
  state: TableState;
  playerId: string;
  seats: 2 | 4;
  handlers: TableHandlers;
}

/** Another player's board: read-only panel and piles, battlefield and hand box. */
export const OpponentBoard = memo(function OpponentBoard({ state, playerId, seats, handlers }: Props) {
  const player = state.players[playerId];
  const active = state.activePlayerId === playerId;
  const battlefield = useZoneCards(state, playerId, 'battlefield');
  const hand = useZoneCards(state, playerId, 'hand');
  return (
    <section
      className={`commander-board commander-board--opponent${active ? ' is-active' : ''}`}
      aria-label={`${player.name} battlefield`}
    >
      <PlayerPanel
        player={player}
        own={false}
        active={active}
        showCommanderDamage={false}
        state={state}
        handlers={handlers}
      />
      <ZoneColumn state={state} playerId={playerId} seats={seats} handlers={handlers} />
      <div className="commander-board__field">
        <Battlefield
          cards={battlefield}
          own={false}
          localPlayerId={state.localPlayerId}
          selectedCardId={state.selectedCardId}
          handlers={handlers}
        />
        <HandBox cards={hand} localPlayerId={state.localPlayerId} handlers={handlers} />
      </div>
    </section>
  );
});
