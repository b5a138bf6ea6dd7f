import { Hand } from 'lucide-react';
import type { TableCard } from '../types';
import type { TableHandlers } from './handlers';
import { handBox } from './piles';

/** An opponent's hand: its count and revealed cards; hovering previews the last revealed card. */
export function HandBox({
  cards,
  localPlayerId,
  handlers,
}: {
  cards: readonly TableCard[];
  localPlayerId: string;
  handlers: TableHandlers;
}) {
  const info = handBox(cards, localPlayerId);
  const last = info.revealed.at(-1);
  return (
    <div
      className="hand-box"
      title={info.title}
      onMouseEnter={last ? () => handlers.hoverCard(last.id) : undefined}
      onMouseLeave={last ? () => handlers.hoverCard(null) : undefined}
    >
      <Hand aria-hidden="true" className="hand-box__icon" />
      <span>Hand</span>
      <span className="hand-box__count">{info.count}</span>
      {info.revealed.length > 0 && <span className="hand-box__shown">{info.revealed.length} shown</span>}
    </div>
  );
}
