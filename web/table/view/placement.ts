import type { TableCard } from '../types';

export interface Placement {
  /** Centre of the card in percent of the battlefield. */
  x: number;
  y: number;
  z: number;
}

const hold = (value: number) => Math.min(92, Math.max(8, value));
/** A card's layer kept within what a style can hold: a peer's or a save's order can be any finite number. */
const LAYER_LIMIT = 2_000_000_000;
const layer = (value: number) => Math.min(LAYER_LIMIT, Math.max(-LAYER_LIMIT, value));

/**
 * Where each card of one battlefield (given by ascending order) is drawn. A card attached to a
 * card of the same battlefield sits a little below and right of its parent and under it; any other
 * card sits at its own position, or at the default spot of its board when it has none.
 */
export function battlefieldPlacements(cards: readonly TableCard[], own: boolean): Map<string, Placement> {
  const byId = new Map(cards.map((card) => [card.id, card]));
  const attachedCount = new Map<string, number>();
  const placements = new Map<string, Placement>();
  cards.forEach((card, i) => {
    const parent = card.attachedTo !== null ? byId.get(card.attachedTo) : undefined;
    if (parent && parent !== card) {
      const k = attachedCount.get(parent.id) ?? 0;
      attachedCount.set(parent.id, k + 1);
      placements.set(card.id, {
        x: hold((parent.battlefieldX ?? 50) + 5 + 3 * k),
        y: hold((parent.battlefieldY ?? 50) + 7 + 3 * k),
        z: layer(parent.zIndex * 10 + 9 - k),
      });
      return;
    }
    const z = layer(card.zIndex * 10 + 10);
    if (card.battlefieldX !== null && card.battlefieldY !== null) {
      placements.set(card.id, { x: card.battlefieldX, y: card.battlefieldY, z });
    } else {
      placements.set(card.id, own ? { x: 50, y: 50, z } : { x: 18 + 18 * i, y: 50, z });
    }
  });
  return placements;
}
