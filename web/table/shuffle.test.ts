import { describe, expect, it } from 'vitest';
import { newCard } from './card';
import { seededShuffle } from './shuffle';
import type { CardMap, Zone } from './types';

const tenItems = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];

describe('seededShuffle, list form', () => {
  // Pinned permutations of ten items; every client must produce exactly these.
  it.each([
    { seed: 0, expected: [0, 4, 9, 5, 6, 7, 2, 1, 8, 3] },
    { seed: 1, expected: [1, 0, 3, 5, 2, 4, 7, 9, 6, 8] },
    { seed: 42, expected: [0, 4, 6, 5, 2, 8, 1, 9, 7, 3] },
    { seed: -1, expected: [9, 6, 3, 0, 2, 7, 5, 4, 1, 8] },
    { seed: -123456789, expected: [9, 2, 3, 6, 1, 7, 5, 8, 0, 4] },
    { seed: 1765650000123, expected: [4, 3, 1, 5, 6, 8, 2, 9, 7, 0] },
  ])('seed $seed gives its pinned permutation', ({ seed, expected }) => {
    expect(seededShuffle(tenItems, seed)).toEqual(expected);
  });

  it.each([
    { name: "a negative seed equals its two's complement", a: -1, b: 4294967295 },
    { name: 'a seed of 2^32 equals 0', a: 4294967296, b: 0 },
    { name: 'a clock seed equals itself modulo 2^32', a: 1765650000123, b: 1765650000123 % 4294967296 },
  ])('$name', ({ a, b }) => {
    expect(seededShuffle(tenItems, a)).toEqual(seededShuffle(tenItems, b));
  });

  it('matches an exact big-integer model on long lists and large seeds', () => {
    const model = (n: number, seed: number) => {
      const items = [...Array(n).keys()];
      const m = 1n << 32n;
      let x = ((BigInt(seed) % m) + m) % m;
      for (let i = n - 1; i >= 1; i -= 1) {
        x = (x * 1664525n + 1013904223n) % m;
        const j = Number(x % BigInt(i + 1));
        [items[i], items[j]] = [items[j], items[i]];
      }
      return items;
    };
    for (const seed of [3, 2 ** 31, 2 ** 32 - 1, -(2 ** 40) + 7, 1_765_650_000_999]) {
      const items = [...Array(400).keys()];
      expect(seededShuffle(items, seed)).toEqual(model(400, seed));
    }
  });

  it('returns a copy and leaves empty and one-item lists as they are', () => {
    const items = ['a', 'b', 'c'];
    const shuffled = seededShuffle(items, 7);
    expect(shuffled).not.toBe(items);
    expect(items).toEqual(['a', 'b', 'c']);
    expect(seededShuffle([], 7)).toEqual([]);
    expect(seededShuffle(['only'], 7)).toEqual(['only']);
  });
});

describe('seededShuffle, table form', () => {
  const card = (id: string, ownerId: string, zone: Zone, order: number) =>
    newCard({ id, ownerId, name: id, manaCost: '', zone, order, revealed: false });
  // Order numbers deliberately disagree with insertion order: the shuffle must use insertion order.
  const cards: CardMap = {
    'p1-card-0': card('p1-card-0', 'p1', 'library', 9),
    'p2-card-0': card('p2-card-0', 'p2', 'library', 0),
    'p1-card-1': card('p1-card-1', 'p1', 'hand', 1),
    'p1-card-2': card('p1-card-2', 'p1', 'library', -4),
    'p1-card-3': card('p1-card-3', 'p1', 'library', 2),
    'p1-card-4': card('p1-card-4', 'p1', 'library', 7),
  };

  it("shuffles the owner's library in insertion order and renumbers it from 0", () => {
    const next = seededShuffle(cards, 'p1', 42);
    const library = ['p1-card-0', 'p1-card-2', 'p1-card-3', 'p1-card-4'];
    const permuted = seededShuffle(library, 42);
    permuted.forEach((id, index) => expect(next[id].order).toBe(index));
    expect(Object.keys(next)).toEqual(Object.keys(cards));
  });

  it('keeps every other card object untouched', () => {
    const next = seededShuffle(cards, 'p1', 42);
    expect(next['p2-card-0']).toBe(cards['p2-card-0']);
    expect(next['p1-card-1']).toBe(cards['p1-card-1']);
    expect(cards['p1-card-0'].order).toBe(9);
  });

  it('returns the same map when the owner has no library', () => {
    expect(seededShuffle(cards, 'nobody', 42)).toBe(cards);
  });
});
