import { cardList } from './cardIndex';
import type { CardMap, TableCard, TableState, Zone } from './types';

/**
 * Lowest or highest order among the player's own cards in a zone (on the stack, everyone's);
 * 0 for an empty zone, so a card placed on an empty library gets -1 on top and 1 at the bottom.
 */
export function zoneOrderBound(cards: CardMap, playerId: string, zone: Zone, bound: 'min' | 'max'): number {
  let result: number | undefined;
  for (const card of cardList(cards)) {
    if (card.zone !== zone || (zone !== 'stack' && card.ownerId !== playerId)) continue;
    if (result === undefined || (bound === 'min' ? card.order < result : card.order > result)) result = card.order;
  }
  return result ?? 0;
}

/**
 * A player's cards in a zone by ascending order, ties in insertion order: on the battlefield the
 * cards the player controls, everywhere else (the stack included) the cards the player owns.
 */
export function zoneCards(state: TableState, playerId: string, zone: Zone): TableCard[] {
  const result: TableCard[] = [];
  for (const card of cardList(state.cards)) {
    if (card.zone !== zone) continue;
    const holder = zone === 'battlefield' ? card.controllerId : card.ownerId;
    if (holder === playerId) result.push(card);
  }
  // Array sort is stable, so equal orders keep insertion order.
  return result.sort((a, b) => a.order - b.order);
}
