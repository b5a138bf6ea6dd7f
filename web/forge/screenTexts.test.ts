import { describe, expect, it } from 'vitest';
import { SEATS } from './fixtures';
import { readForgeView } from './readForgeView';
import { errorText, finishedTexts, qualificationLine } from './screenTexts';
import type { ForgeGameView, ForgeMode } from './types';

describe('finished screen', () => {
  it.each([
    {
      name: 'points plus the win bonus for the winner',
      view: { winner: 'u-ann', league: { points: 10, winBonus: 20 } },
      mode: 'commander',
      title: 'Ann wins',
      line: '+30 league points',
    },
    {
      name: 'points without the bonus for a loser',
      view: { winner: 'u-bo', league: { points: 10, winBonus: 20 } },
      mode: 'commander',
      title: 'Bo wins',
      line: '+10 league points',
    },
    {
      name: 'a reason for no points',
      view: { league: { reason: 'Too short.' } },
      mode: 'commander',
      title: 'Draw',
      line: 'No league points. Too short.',
    },
    {
      name: 'the message first',
      view: { winner: 'x', message: 'Done', league: { points: 1 } },
      mode: 'cube',
      title: 'Player wins',
      line: 'Done',
    },
    {
      name: 'cube with a winner',
      view: { winner: 'u-bo' },
      mode: 'cube',
      title: 'Bo wins',
      line: 'Forge recorded the result in the bracket.',
    },
    { name: 'cube draw', view: {}, mode: 'cube', title: 'Draw', line: 'Return to the bracket to replay this match.' },
    {
      name: 'preview',
      view: { winner: 'u-ann' },
      mode: 'preview',
      title: 'Ann wins',
      line: 'Forge confirmed the result. This preview does not award league points.',
    },
  ])('$name', ({ view, mode, title, line }) => {
    expect(finishedTexts({ status: 'finished', ...view } as ForgeGameView, mode as ForgeMode, SEATS, 'u-ann')).toEqual({
      title,
      line,
    });
  });

  it.each([
    { name: 'a league record without points', league: {}, line: null },
    { name: 'a win bonus without points', league: { winBonus: 20 }, line: null },
    { name: 'points that are not a number', league: { points: '10', winBonus: 20 }, line: null },
    { name: 'points without a win bonus', league: { points: 10 }, line: '+10 league points' },
    { name: 'no points at all', league: { points: 0, winBonus: 0 }, line: '+0 league points' },
  ])('from the answer: $name', ({ league, line }) => {
    const view = readForgeView({ status: 'finished', winner: 'u-ann', league, leagueProgress: { rank: {} } });
    expect(finishedTexts(view!, 'commander', SEATS, 'u-ann').line).toBe(line);
    expect(view?.leagueProgress?.points).toBeUndefined();
  });

  it.each([
    [{ remainingGames: 1 }, '1 more verified game to qualify.'],
    [{ remainingGames: 3, tier: 'Bronze' }, '3 more verified games to qualify.'],
    [{ remainingGames: 0, nextTier: 'Silver', pointsToNext: 70 }, '70 points to Silver.'],
    [{ remainingGames: 0, nextTier: 'Silver', pointsToNext: 0 }, '0 points to Silver.'],
    [{ remainingGames: 0, tier: 'Diamond' }, 'Highest league tier reached.'],
    [{ remainingGames: 0, tier: 'Gold' }, 'This account is not eligible for league placement.'],
    // Figures the service did not send: no line says them.
    [undefined, null],
    [{}, null],
    [{ tier: 'Gold' }, null],
    [{ tier: 'Gold', nextTier: 'Platinum', pointsToNext: 120 }, '120 points to Platinum.'],
    [{ tier: 'Diamond' }, 'Highest league tier reached.'],
    [{ remainingGames: 0, tier: 'Gold', nextTier: 'Platinum' }, null],
  ])('qualification of %j', (rank, line) => expect(qualificationLine(rank)).toBe(line));

  it('adds the way back to the error text by mode', () => {
    expect(errorText({ status: 'error' }, 'cube')).toBe('Forge could not start. Return to the bracket to try again.');
    expect(errorText({ status: 'error', message: 'Boom.' }, 'commander')).toBe(
      'Boom. Return Home to reopen or rejoin the lobby.',
    );
    expect(errorText({ status: 'error' }, 'preview')).toBe('Forge could not start.');
  });
});
