import type { TableAction } from '../actions';
import type { TableCard, TableState, Zone } from '../types';

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const round2 = (value: number) => Math.round(value * 100) / 100;
const hold = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** One more than the highest stacking order among the own battlefield cards, 0 when there are none. */
export function nextZIndex(ownBattlefield: readonly TableCard[]): number {
  return ownBattlefield.length === 0 ? 0 : 1 + Math.max(...ownBattlefield.map((card) => card.zIndex));
}

export interface BattlefieldDrop {
  battlefield: Rect;
  /** The grabbed card's own element. */
  cardSize: { width: number; height: number };
  /** Where the grabbed card's centre is meant to go: the pointer minus the grab offset. */
  centre: { x: number; y: number };
  grabbed: TableCard;
  /** Every dragged card, in battlefield order. */
  dragged: readonly TableCard[];
  ownBattlefield: readonly TableCard[];
}

/**
 * The moves of a drop on the own battlefield. The grabbed card's centre goes to the drop point,
 * held half a card inside the battlefield (at most 45 %); the others keep their distance to it,
 * each held inside too, and all stack above everything already there in their order.
 */
export function battlefieldDropActions(drop: BattlefieldDrop): TableAction[] {
  const { battlefield: b, cardSize } = drop;
  const hx = Math.min(45, (cardSize.width / 2 / b.width) * 100);
  const hy = Math.min(45, (cardSize.height / 2 / b.height) * 100);
  const x = hold(((drop.centre.x - b.left) / b.width) * 100, hx, 100 - hx);
  const y = hold(((drop.centre.y - b.top) / b.height) * 100, hy, 100 - hy);
  const shiftX = x - (drop.grabbed.battlefieldX ?? x);
  const shiftY = y - (drop.grabbed.battlefieldY ?? y);
  const base = nextZIndex(drop.ownBattlefield);
  return drop.dragged.map((card, k) => ({
    type: 'MOVE_CARD',
    cardId: card.id,
    zone: 'battlefield',
    x: round2(hold((card.battlefieldX ?? x) + shiftX, hx, 100 - hx)),
    y: round2(hold((card.battlefieldY ?? y) + shiftY, hy, 100 - hy)),
    zIndex: base + k,
    manaCost: card.manaCost,
  }));
}

/** The moves of a drop on a zone other than the battlefield; the command zone takes only its owner's commander, alone. */
export function zoneDropActions(state: TableState, zone: Zone, dragged: readonly TableCard[]): TableAction[] {
  if (zone === 'commander') {
    const card = dragged[0];
    if (dragged.length !== 1 || state.players[card.ownerId]?.commanderCardId !== card.id) return [];
  }
  return dragged.map((card) => ({ type: 'MOVE_CARD', cardId: card.id, zone, manaCost: card.manaCost }));
}

/** The cards of the own battlefield whose drawn rectangle touches or overlaps the marquee. */
export function cardsInMarquee(marquee: Rect, cards: readonly { id: string; rect: Rect }[]): string[] {
  const right = marquee.left + marquee.width;
  const bottom = marquee.top + marquee.height;
  return cards
    .filter(
      ({ rect }) =>
        rect.left <= right &&
        rect.left + rect.width >= marquee.left &&
        rect.top <= bottom &&
        rect.top + rect.height >= marquee.top,
    )
    .map(({ id }) => id);
}
