import { memo } from 'react';
import type { TableState } from '../types';
import { Battlefield } from './Battlefield';
import { openingDrawOffered } from './derived';
import type { TableHandlers } from './handlers';
import { HandRow } from './HandRow';
import { PlayerPanel } from './PlayerPanel';
import { useZoneCards } from './useZoneCards';
import { ZoneColumn } from './ZoneColumn';

interface Props {
  state: TableState;
  seats: 2 | 4;
  handlers: TableHandlers;
  /** The multi-selection of own battlefield cards. */
  selection: ReadonlySet<string>;
}

/** The local player's board: panel, piles, battlefield and hand. */
export const OwnBoard = memo(function OwnBoard({ state, seats, handlers, selection }: Props) {
  const me = state.localPlayerId;
  const player = state.players[me];
  const battlefield = useZoneCards(state, me, 'battlefield');
  const hand = useZoneCards(state, me, 'hand');
  return (
    <section
      className={`commander-board commander-board--own${state.activePlayerId === me ? ' is-active' : ''}`}
      aria-label="Your battlefield"
    >
      <PlayerPanel
        player={player}
        own
        active={state.activePlayerId === me}
        showCommanderDamage={seats === 4}
        state={state}
        handlers={handlers}
      />
      <ZoneColumn state={state} playerId={me} seats={seats} handlers={handlers} />
      <Battlefield
        cards={battlefield}
        own
        localPlayerId={me}
        selectedCardId={state.selectedCardId}
        selection={selection}
        handlers={handlers}
      />
      <HandRow
        cards={hand}
        playerId={me}
        localPlayerId={me}
        openingDraw={openingDrawOffered(state)}
        handlers={handlers}
      />
    </section>
  );
});
