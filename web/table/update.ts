import type { CardMap, TableCard, TablePlayer, TableState } from './types';

// Shallow copies that keep the insertion order of the maps: replacing an existing key keeps its
// place, a new key goes to the end, and every untouched card or player keeps its object.

export function withCard(state: TableState, card: TableCard): TableState {
  return { ...state, cards: { ...state.cards, [card.id]: card } };
}

export function withCards(state: TableState, changed: readonly TableCard[]): TableState {
  if (changed.length === 0) return state;
  const cards: CardMap = { ...state.cards };
  // Keys are checked ids, never "__proto__", so assignment creates ordinary own properties.
  for (const card of changed) cards[card.id] = card;
  return { ...state, cards };
}

export function withoutCard(cards: CardMap, id: string): CardMap {
  const { [id]: _removed, ...rest } = cards;
  return rest;
}

export function withPlayer(state: TableState, player: TablePlayer): TableState {
  return { ...state, players: { ...state.players, [player.id]: player } };
}
