import { removeCards, replaceCards } from './cardIndex';
import type { CardMap, TableCard, TablePlayer, TableState } from './types';

// Shallow copies that keep the insertion order of the maps: replacing an existing key keeps its
// place, a new key goes to the end, and every untouched card or player keeps its object.

export function withCard(state: TableState, card: TableCard): TableState {
  return { ...state, cards: replaceCards(state.cards, [card]) };
}

export function withCards(state: TableState, changed: readonly TableCard[]): TableState {
  return changed.length === 0 ? state : { ...state, cards: replaceCards(state.cards, changed) };
}

export function withoutCard(cards: CardMap, id: string): CardMap {
  return removeCards(cards, new Set([id]));
}

export function withPlayer(state: TableState, player: TablePlayer): TableState {
  return { ...state, players: { ...state.players, [player.id]: player } };
}
