import { describe, expect, it } from 'vitest';
import { HOSTILE_VALUES } from '../platform/testing/hostile';
import { readForgeView } from './readForgeView';

describe('the Forge view rank', () => {
  it.each(HOSTILE_VALUES)('reads a rank whose tier and next tier are $name', ({ value }) => {
    const view = readForgeView({
      status: 'finished',
      leagueProgress: { rank: { tier: value, nextTier: value, remainingGames: value }, points: 12 },
    });
    const shown = view?.leagueProgress?.rank;
    expect(view?.leagueProgress?.points).toBe(12);
    for (const field of ['tier', 'nextTier'] as const) expect(['undefined', 'string']).toContain(typeof shown?.[field]);
    expect(['undefined', 'number']).toContain(typeof shown?.remainingGames);
  });
});
