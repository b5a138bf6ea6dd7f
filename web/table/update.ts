import { removeCards, replaceCards } from './cardIndex';
import type { CardMap, TableCard, TablePlayer, TableState } from './types';

// Shallow copies that keep the insertion order of the maps: replacing an existing key keeps its
// place, a new key goes to the end, and every untouched card or player keeps its object.

/** The state with one card replaced or added. */
export function withCard(state: TableState, card: TableCard): TableState {
  return { ...state, cards: replaceCards(state.cards, [card]) };
}

/** The state with several cards replaced or added; the same state when there are none. */
export function withCards(state: TableState, changed: readonly TableCard[]): TableState {
  return changed.length === 0 ? state : { ...state, cards: replaceCards(state.cards, changed) };
}

/** The map without one card. */
export function withoutCard(cards: CardMap, id: string): CardMap {
  return removeCards(cards, new Set([id]));
}

/** The state with one player replaced. */
export function withPlayer(state: TableState, player: TablePlayer): TableState {
  return { ...state, players: { ...state.players, [player.id]: player } };
}
