import { memo } from 'react';
import type { TableCard } from '../types';
import { CardView } from './CardView';
import type { TableHandlers } from './handlers';

interface Props {
  cards: readonly TableCard[];
  playerId: string;
  localPlayerId: string;
  openingDraw: boolean;
  handlers: TableHandlers;
}

/**
 * The own hand under the battlefield; offers the opening draw on turn 1. Cards overlap when the row
 * is short of room, down to a strip of each, and the row scrolls sideways beyond that.
 */
export const HandRow = memo(function HandRow({ cards, playerId, localPlayerId, openingDraw, handlers }: Props) {
  return (
    <div className="hand-row" data-drop-zone="hand">
      <div className="hand-row__head">
        <span>Your hand</span>
        <span className="hand-row__count">{cards.length}</span>
        {openingDraw && (
          <button
            type="button"
            className="hand-row__opening"
            onClick={() => handlers.dispatch({ type: 'DRAW_CARD', playerId, count: 7 })}
          >
            Draw opening hand
          </button>
        )}
      </div>
      <div className="hand-row__cards">
        {cards.map((card) => (
          <div key={card.id} className="hand-row__slot">
            <CardView card={card} localPlayerId={localPlayerId} handlers={handlers} variant="hand" />
          </div>
        ))}
      </div>
    </div>
  );
});
