import { normalizeDeckEntries, parseDeckList } from './deckList';
import type { PlatformEnvironment } from './environment';
import { newId } from './lobbyRules';
import { loadPlatformData, savePlatformData } from './platformData';
import type { Deck, DeckEntry } from './records';

const requireNames = (name: string, commander: string) => {
  const trimmed = { name: String(name ?? '').trim(), commander: String(commander ?? '').trim() };
  if (trimmed.name === '' || trimmed.commander === '') throw new Error('Deck name and commander are required.');
  return trimmed;
};

/** The user's decks in stored order. */
export function decksOf(env: PlatformEnvironment, userId: string): Deck[] {
  return structuredClone(loadPlatformData(env).decks.filter((deck) => deck.ownerId === userId));
}

/** A new Commander deck from a pasted card list. */
export function createDeck(
  env: PlatformEnvironment,
  ownerId: string,
  name: string,
  commander: string,
  list: string,
): Deck {
  const names = requireNames(name, commander);
  const cards = parseDeckList(list);
  const data = loadPlatformData(env);
  const deck: Deck = { id: newId(env, 'deck'), ownerId, ...names, format: 'Commander', cards, updatedAt: env.now() };
  data.decks.push(deck);
  savePlatformData(env, data);
  return structuredClone(deck);
}

const ownDeck = (decks: Deck[], deckId: string, ownerId: string) => {
  const deck = decks.find((d) => d.id === deckId && d.ownerId === ownerId);
  if (!deck) throw new Error('Deck not found.');
  return deck;
};

/** Changes a deck; seats that chose it take the new name and commander and lose Ready. */
export function updateDeck(
  env: PlatformEnvironment,
  deckId: string,
  ownerId: string,
  change: { name: string; commander: string; cards: DeckEntry[] },
): Deck {
  const data = loadPlatformData(env);
  const deck = ownDeck(data.decks, deckId, ownerId);
  const names = requireNames(change.name, change.commander);
  const cards = normalizeDeckEntries(Array.isArray(change.cards) ? change.cards : []);
  if (cards.length === 0) throw new Error('A deck must contain at least one card.');
  Object.assign(deck, names, { cards, updatedAt: env.now() });
  // Seats keep their cards until the deck is chosen again; only what the room shows follows. A
  // lobby that started plays its seats as they were at its start.
  for (const lobby of data.lobbies) {
    if (lobby.status !== 'waiting') continue;
    for (const seat of lobby.players ?? []) {
      if (seat.deckId !== deckId) continue;
      seat.deckName = deck.name;
      seat.commander = deck.commander;
      seat.ready = false;
    }
  }
  savePlatformData(env, data);
  return structuredClone(deck);
}

/** Deletes a deck and clears it from every seat of a waiting lobby that had chosen it. */
export function deleteDeck(env: PlatformEnvironment, deckId: string, ownerId: string): void {
  const data = loadPlatformData(env);
  const deck = ownDeck(data.decks, deckId, ownerId);
  data.decks = data.decks.filter((d) => d !== deck);
  for (const lobby of data.lobbies) {
    if (lobby.status !== 'waiting') continue;
    for (const seat of lobby.players ?? []) {
      if (seat.deckId !== deckId) continue;
      seat.deckId = null;
      seat.deckName = null;
      seat.commander = null;
      seat.ready = false;
    }
  }
  savePlatformData(env, data);
}
