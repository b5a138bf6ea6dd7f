import { memo } from 'react';
import { zoneCards } from '../zones';
import type { TableState } from '../types';
import { CommandZone } from './CommandZone';
import type { TableHandlers } from './handlers';
import { ZonePile } from './ZonePile';

interface Props {
  state: TableState;
  playerId: string;
  seats: 2 | 4;
  handlers: TableHandlers;
}

/** Library, graveyard and exile piles, and on four-seat tables the command zone. */
export const ZoneColumn = memo(function ZoneColumn({ state, playerId, seats, handlers }: Props) {
  const own = playerId === state.localPlayerId;
  const player = state.players[playerId];
  const commanderId = player.commanderCardId;
  const commander =
    commanderId !== '' && Object.hasOwn(state.cards, commanderId) ? state.cards[commanderId] : undefined;
  return (
    <div className={`zone-column zone-column--${seats}`}>
      {(['library', 'graveyard', 'exile'] as const).map((zone) => (
        <ZonePile
          key={zone}
          zone={zone}
          cards={zoneCards(state, playerId, zone)}
          own={own}
          playerId={playerId}
          localPlayerId={state.localPlayerId}
          handlers={handlers}
        />
      ))}
      {seats === 4 && (commander !== undefined || !own) && (
        <CommandZone
          player={player}
          commander={commander}
          own={own}
          localPlayerId={state.localPlayerId}
          handlers={handlers}
        />
      )}
    </div>
  );
});
