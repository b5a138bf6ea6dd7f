import { memo } from 'react';
import type { TableCard } from '../types';
import { CardView } from './CardView';
import type { TableHandlers } from './handlers';
import { battlefieldPlacements } from './placement';

interface Props {
  cards: readonly TableCard[];
  own: boolean;
  localPlayerId: string;
  selectedCardId: string | null;
  /** The own multi-selection; none on other battlefields. */
  selection?: ReadonlySet<string>;
  handlers: TableHandlers;
}

/** A battlefield with its cards at their positions; the own one is the drop target "battlefield". */
export const Battlefield = memo(function Battlefield({
  cards,
  own,
  localPlayerId,
  selectedCardId,
  selection,
  handlers,
}: Props) {
  const placements = battlefieldPlacements(cards, own);
  return (
    <div
      className={`commander-battlefield ${own ? 'commander-battlefield--own' : 'commander-battlefield--opponent'}`}
      data-drop-zone={own ? 'battlefield' : undefined}
    >
      <span className="commander-battlefield__label">{own ? 'Your battlefield' : 'Battlefield'}</span>
      {cards.length === 0 && (
        <p className="commander-battlefield__empty">
          {own ? 'Drag a card here or double-click it in your hand' : 'Battlefield'}
        </p>
      )}
      {selection !== undefined && selection.size > 1 && (
        <span className="commander-battlefield__selected" role="status">
          {selection.size} cards selected
        </span>
      )}
      {cards.map((card) => {
        const place = placements.get(card.id)!;
        return (
          <CardView
            key={card.id}
            card={card}
            localPlayerId={localPlayerId}
            handlers={handlers}
            variant={own ? 'battlefield' : 'compact'}
            x={place.x}
            y={place.y}
            z={place.z}
            selected={card.id === selectedCardId || selection?.has(card.id) === true}
          />
        );
      })}
    </div>
  );
});
