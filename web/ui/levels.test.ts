import { describe, expect, it } from 'vitest';
import { levelForXp, shownLevel, xpForLevel } from './levels';

describe('levels', () => {
  it.each([
    [0, 1],
    [99, 1],
    [undefined, 1],
    [-50, 1],
    [Number.NaN, 1],
    [100, 2],
    [399, 2],
    [400, 3],
    [900, 4],
    [1_600, 5],
  ])('levelForXp(%s) is %s', (xp, level) => {
    expect(levelForXp(xp as number | undefined)).toBe(level);
  });

  it('xpForLevel gives 0, 0, 100, 900 for levels 0, 1, 2, 4 and agrees with levelForXp at every boundary', () => {
    expect([0, 1, 2, 4].map(xpForLevel)).toEqual([0, 0, 100, 900]);
    for (let level = 1; level <= 60; level += 1) {
      expect(levelForXp(xpForLevel(level))).toBe(level);
      if (level > 1) expect(levelForXp(xpForLevel(level) - 1)).toBe(level - 1);
    }
  });

  it('shows the stored level, else the level of the experience', () => {
    expect(shownLevel({ level: 7, xp: 0 })).toBe(7);
    expect(shownLevel({ xp: 450 })).toBe(3);
    expect(shownLevel({})).toBe(1);
  });
});
