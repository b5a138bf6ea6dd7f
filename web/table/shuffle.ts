import { cardList, replaceCards } from './cardIndex';
import type { CardMap } from './types';
import { seededShuffle as shuffleList } from '../shared/seededShuffle';

/**
 * Returns a shuffled copy of `items`; the same seed gives the same permutation on every client.
 * The table form takes a cards map, an owner id and a seed and shuffles that owner's library.
 */
export function seededShuffle<T>(items: readonly T[], seed: number): T[];
export function seededShuffle(cards: CardMap, ownerId: string, seed: number): CardMap;
export function seededShuffle<T>(
  items: readonly T[] | CardMap,
  seedOrOwner: number | string,
  librarySeed?: number,
): T[] | CardMap {
  if (Array.isArray(items)) return shuffleList(items as readonly T[], seedOrOwner as number);
  return seededShuffleLibrary(items as CardMap, seedOrOwner as string, librarySeed ?? 0);
}

/**
 * Shuffles one owner's library inside a cards map. The library is taken in the map's insertion
 * order (not by order numbers), so the outcome depends only on the history; each card's order
 * becomes its new index, 0 on top. Cards outside that library keep their objects and places.
 */
export function seededShuffleLibrary(cards: CardMap, ownerId: string, seed: number): CardMap {
  const library = cardList(cards).filter((card) => card.ownerId === ownerId && card.zone === 'library');
  if (library.length === 0) return cards;
  const renumbered = shuffleList(library, seed).map((card, index) =>
    card.order === index ? card : { ...card, order: index },
  );
  return replaceCards(cards, renumbered);
}
