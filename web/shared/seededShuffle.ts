// The one shuffle of the application: the tabletop's libraries and the draft's packs and bracket
// both use it, so every client that knows the seed gets the same order.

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

/** Returns a shuffled copy of `items`; the same seed gives the same permutation on every client. */
export function seededShuffle<T>(items: readonly T[], seed: number): T[] {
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
