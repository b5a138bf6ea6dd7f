// The texts of the screens around the match, decided from the view, the mode and the seats.
import type { LeagueRank } from '../platform/records';
import { seatName } from './seatNames';
import type { ForgeGameView, ForgeMode, ForgeTableSeat } from './types';

export const BACK_TEXT: Record<ForgeMode, string> = {
  preview: 'Back to tabletop',
  commander: 'Back to home',
  cube: 'Back to bracket',
};

export const INITIAL_STATUS: Record<ForgeMode, ForgeGameView['status']> = {
  preview: 'available',
  commander: 'connecting',
  cube: 'connecting',
};

export const CLOSED_TEXT = 'This table is closed. Tables close after 5 minutes without player activity.';

/** The header's kicker line. */
export function headerKicker(mode: ForgeMode, leagueEligible: boolean): string {
  if (mode === 'preview') return 'Forge preview · Unranked';
  if (mode === 'cube') return 'Vintage Cube · Forge';
  return leagueEligible ? 'Forge Commander · League' : 'Forge Commander · Unranked';
}

/** The error screen's text. */
export function errorText(view: ForgeGameView, mode: ForgeMode): string {
  const base = view.message ?? 'Forge could not start.';
  if (mode === 'cube') return `${base} Return to the bracket to try again.`;
  if (mode === 'commander') return `${base} Return Home to reopen or rejoin the lobby.`;
  return base;
}

/** The interrupted screen's text (an available game outside preview). */
export const interruptedText = (mode: ForgeMode) =>
  mode === 'cube'
    ? 'Return to the bracket to start a new game for this match.'
    : 'Return Home to reopen or rejoin the lobby. This game does not award points.';

/** The finished screen's title and result line; no line for a league record that sent no points. */
export function finishedTexts(view: ForgeGameView, mode: ForgeMode, seats: readonly ForgeTableSeat[], localId: string) {
  const title = view.winner ? `${seatName(seats, view.winner)} wins` : 'Draw';
  let line: string | null;
  if (view.message) line = view.message;
  else if (view.league?.reason !== undefined) line = `No league points. ${view.league.reason}`;
  else if (view.league) {
    const won = localId !== '' && view.winner === localId;
    // A bonus that was not sent adds nothing; points that were not sent are not shown as a zero.
    line =
      view.league.points === undefined
        ? null
        : `+${view.league.points + (won ? (view.league.winBonus ?? 0) : 0)} league points`;
  } else if (mode === 'cube')
    line = view.winner ? 'Forge recorded the result in the bracket.' : 'Return to the bracket to replay this match.';
  else line = 'Forge confirmed the result. This preview does not award league points.';
  return { title, line };
}

/**
 * A rank's qualification line, from what the service sent of it: a count it did not send is no
 * line, never a 3 or a 0 (null: no line).
 */
export function qualificationLine(rank: LeagueRank | undefined): string | null {
  const remaining = rank?.remainingGames;
  if (remaining !== undefined && remaining > 0) {
    return `${remaining} more verified ${remaining === 1 ? 'game' : 'games'} to qualify.`;
  }
  if (rank?.nextTier)
    return rank.pointsToNext === undefined ? null : `${rank.pointsToNext} points to ${rank.nextTier}.`;
  if (rank?.tier === 'Diamond') return 'Highest league tier reached.';
  return remaining === 0 ? 'This account is not eligible for league placement.' : null;
}

/** The entrance's progress for a status (null: no entrance). */
export function entranceProgress(status: ForgeGameView['status'], startPosting: boolean): 24 | 64 | 100 | null {
  if (status === 'connecting' || (status === 'available' && startPosting)) return 24;
  if (status === 'starting') return 64;
  if (status === 'playing') return 100;
  return null;
}

/** Shown on any screen of the match once it has gone too long without an answer; polling goes on. */
export const NOT_ANSWERING_TEXT = 'The match service is not answering. Still trying…';

/** Shown on the entrance once the match has stayed at "starting" past its bound; polling goes on. */
export const SLOW_START_TEXT = 'Forge is taking longer than usual to prepare the match. Still waiting…';

/** Shown while the way out waits for the concession's answer. */
export const LEAVING_TEXT = 'Waiting for Forge to answer your concession before leaving…';

/** Shown while the way out waits for the answer to "Start Forge", which is shown before the player goes. */
export const START_LEAVING_TEXT = 'Waiting for Forge to answer “Start Forge” before you go back…';

export const ENTRANCE_TEXT = {
  24: 'Connecting to the match',
  64: 'Preparing decks and opening hands',
  100: 'Table ready',
} as const;
