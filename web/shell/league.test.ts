import { describe, expect, it } from 'vitest';
import { leagueRecordOf, leagueTierLine, standingsRows } from './league';

describe('leagueTierLine', () => {
  it.each([
    { name: 'no rank at all counts 3 games', rank: undefined, line: '3 more verified games to qualify.' },
    {
      name: 'a rank without remaining games counts 3',
      rank: { tier: 'Bronze' },
      line: '3 more verified games to qualify.',
    },
    { name: 'one game left is singular', rank: { remainingGames: 1 }, line: '1 more verified game to qualify.' },
    {
      name: 'two games left',
      rank: { remainingGames: 2, nextTier: 'Silver', pointsToNext: 5 },
      line: '2 more verified games to qualify.',
    },
    {
      name: 'qualified with a next tier',
      rank: { tier: 'Silver', remainingGames: 0, nextTier: 'Gold', pointsToNext: 120 },
      line: '120 points to Gold.',
    },
    {
      name: 'next tier without points',
      rank: { tier: 'Bronze', remainingGames: 0, nextTier: 'Silver' },
      line: '0 points to Silver.',
    },
    { name: 'the top tier', rank: { tier: 'Diamond', remainingGames: 0 }, line: 'Highest league tier reached.' },
    {
      name: 'qualified, no next tier, not the top',
      rank: { tier: 'Gold', remainingGames: 0 },
      line: 'This account is not eligible for league placement.',
    },
    {
      name: 'negative remaining counts as none left',
      rank: { tier: 'Diamond', remainingGames: -1 },
      line: 'Highest league tier reached.',
    },
  ])('$name', ({ rank, line }) => {
    expect(leagueTierLine(rank)).toBe(line);
  });
});

describe('standings rows', () => {
  it('numbers by the services position, else by place, marks the user and fills missing counts with 0', () => {
    const rows = standingsRows(
      [{ id: 'a', leaguePosition: 4, leaguePoints: 90, verifiedWins: 2, verifiedGames: 5 }, { id: 'me' }],
      'me',
    );
    expect(rows.map(({ position, points, record, you }) => [position, points, record, you])).toEqual([
      ['#4', '90 pts', '2 wins / 5 games', false],
      ['#2', '0 pts', '0 wins / 0 games', true],
    ]);
  });

  it('takes the user own leaderboard row, else the user record', () => {
    const me = { id: 'me', leaguePoints: 1 };
    const row = { id: 'me', leaguePoints: 40 };
    expect(leagueRecordOf([{ id: 'x' }, row], me)).toBe(row);
    expect(leagueRecordOf([{ id: 'x' }], me)).toBe(me);
  });
});
