import { cardList, replaceCards } from './cardIndex';
import type { CardMap } from './types';

const LCG_MULTIPLIER = 1664525;
const LCG_INCREMENT = 1013904223;

/**
 * Seed modulo 2^32. ToUint32 is exact for every finite number, so a millisecond clock far above
 * 2^32 and a negative seed (its two's complement) both land where every other client lands.
 */
export function seedToUint32(seed: number): number {
  return seed >>> 0;
}

/** One step of the shuffle's generator: x * 1664525 + 1013904223 modulo 2^32, exactly. */
function nextState(x: number): number {
  // Math.imul keeps the low 32 bits of the product; a double would round a 52-bit product.
  return (Math.imul(x, LCG_MULTIPLIER) + LCG_INCREMENT) >>> 0;
}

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

function shuffleList<T>(items: readonly T[], seed: number): T[] {
  const result = items.slice();
  let x = seedToUint32(seed);
  for (let i = result.length - 1; i >= 1; i -= 1) {
    x = nextState(x);
    const j = x % (i + 1);
    const held = result[i];
    result[i] = result[j];
    result[j] = held;
  }
  return result;
}

/**
 * Shuffles one owner's library inside a cards map. The library is taken in the map's insertion
 * order (not by order numbers), so the outcome depends only on the history; each card's order
 * becomes its new index, 0 on top. Cards outside that library keep their objects and places.
 */
export function seededShuffleLibrary(cards: CardMap, ownerId: string, seed: number): CardMap {
  const library = cardList(cards).filter((card) => card.ownerId === ownerId && card.zone === 'library');
  if (library.length === 0) return cards;
  const renumbered = shuffleList(library, seed).map((card, index) => (card.order === index ? card : { ...card, order: index }));
  return replaceCards(cards, renumbered);
}
