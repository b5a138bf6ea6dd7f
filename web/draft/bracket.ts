import { seededShuffle } from '../shared/seededShuffle';
import type { DraftMatch, DraftSession } from './types';

/** The first round's order is the seat order shuffled with the draft seed mixed with a constant. */
const BRACKET_SALT = 0xabcdef;

/**
 * Appends the matches of one bracket round to the session, or finishes the draft when one id is
 * left. Byes go to the top of the order and are decided at once.
 */
export function seedBracketRound(session: DraftSession, ids: readonly string[], round: number): void {
  if (ids.length === 1) {
    session.phase = 'finished';
    session.championId = ids[0];
    return;
  }
  let size = 1;
  while (size < ids.length) size *= 2;
  const half = size / 2;
  for (let i = 0; i < half; i += 1) {
    const second = i + half < ids.length ? ids[i + half] : null;
    const match: DraftMatch = {
      id: `${session.id}-r${round}-m${i}`,
      round,
      players: [ids[i], second],
      votes: {},
      winnerId: second === null ? ids[i] : null,
      seed: (session.seed + round * 8191 + i * 127) >>> 0,
    };
    session.matches.push(match);
  }
}

/** Round 1, seeded from the players in seat order. */
export function seedFirstRound(session: DraftSession): void {
  const ids = session.players.map((player) => player.id);
  seedBracketRound(session, seededShuffle(ids, (session.seed ^ BRACKET_SALT) >>> 0), 1);
}

/** When the latest round is fully decided, its winners in match order make the next round. */
export function advanceBracket(session: DraftSession): void {
  const latest = Math.max(...session.matches.map((match) => match.round));
  const roundMatches = session.matches.filter((match) => match.round === latest);
  if (roundMatches.some((match) => match.winnerId === null)) return;
  seedBracketRound(
    session,
    roundMatches.map((match) => match.winnerId!),
    latest + 1,
  );
}
