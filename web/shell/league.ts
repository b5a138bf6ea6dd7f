/** The league texts shared by the home, league and profile pages. */
import type { LeagueRank, UserProfile } from '../platform/records';
import { countOf } from '../ui/userView';

/** What the services' rank says next: games still needed, points to the next tier, or the top. */
export function leagueTierLine(rank: LeagueRank | undefined | null): string {
  const remaining =
    typeof rank?.remainingGames === 'number' && Number.isFinite(rank.remainingGames) ? rank.remainingGames : 3;
  if (remaining > 0) return `${remaining} more verified ${remaining === 1 ? 'game' : 'games'} to qualify.`;
  if (typeof rank?.nextTier === 'string' && rank.nextTier !== '')
    return `${countOf(rank.pointsToNext)} points to ${rank.nextTier}.`;
  if (rank?.tier === 'Diamond') return 'Highest league tier reached.';
  return 'This account is not eligible for league placement.';
}

/** The league counts of a record: points, verified wins and verified games, missing ones 0. */
export const leagueFigures = (user: UserProfile) => ({
  points: countOf(user.leaguePoints),
  wins: countOf(user.verifiedWins),
  games: countOf(user.verifiedGames),
});

/** One row of the standings list, ready to show. */
export interface StandingsRow {
  key: string;
  user: UserProfile;
  position: string;
  points: string;
  record: string;
  you: boolean;
}

/** The standings rows of a leaderboard: its own position when it has one, else the place from 1. */
export function standingsRows(board: UserProfile[], ownId: string): StandingsRow[] {
  return board.map((user, index) => {
    const { points, wins, games } = leagueFigures(user);
    return {
      key: `${user.id}-${index}`,
      user,
      position: `#${typeof user.leaguePosition === 'number' && Number.isFinite(user.leaguePosition) ? user.leaguePosition : index + 1}`,
      points: `${points} pts`,
      record: `${wins} wins / ${games} games`,
      you: user.id === ownId,
    };
  });
}

/** The user's league figures: their leaderboard row when they have one, else their own record. */
export const leagueRecordOf = (board: UserProfile[], user: UserProfile): UserProfile =>
  board.find((row) => row.id === user.id) ?? user;
