/** Readers of users: profiles as the services send them, league ranks and the store's accounts. */
import type { LeagueRank, UserAccount, UserProfile } from '../records';
import { COUNT, fieldsOf, ignoredNote, isRecord, TIME, type ReadNote } from './fields';

const THEMES = ['dark', 'light'] as const;
const PRESENCES = ['online', 'offline', 'in-game'] as const;
const POINTS = { fraction: true } as const;
const POSITION = { min: 1, max: Number.MAX_SAFE_INTEGER } as const;

/** A league rank, or undefined when it is not a record; each unreadable field is left out. */
export function readLeagueRank(value: unknown, note: ReadNote = ignoredNote()): LeagueRank | undefined {
  if (!isRecord(value)) {
    if (value !== undefined) note.damaged = true;
    return undefined;
  }
  const f = fieldsOf(value, note);
  return withoutUndefined({
    tier: f.optText('tier'),
    remainingGames: f.optNumber('remainingGames', COUNT),
    nextTier: f.optText('nextTier'),
    pointsToNext: f.optNumber('pointsToNext', POINTS),
  });
}

/**
 * A user, or undefined when it has no text `id` (nothing can point to it). Every other field is
 * optional: an unreadable one is left out and the page shows its default.
 */
export function readUserProfile(value: unknown, note: ReadNote = ignoredNote()): UserProfile | undefined {
  if (!isRecord(value) || typeof value.id !== 'string' || !Object.hasOwn(value, 'id')) {
    note.damaged = true;
    return undefined;
  }
  const f = fieldsOf(value, note);
  const rank = f.has('leagueRank') ? readLeagueRank(f.raw('leagueRank'), note) : undefined;
  return withoutUndefined({
    id: value.id,
    email: f.optText('email'),
    username: f.optText('username'),
    displayName: f.optText('displayName'),
    avatar: f.optText('avatar'),
    avatarImage: f.optText('avatarImage'),
    accentColor: f.optText('accentColor'),
    bio: f.optText('bio'),
    theme: f.optOneOf('theme', THEMES),
    presence: f.optOneOf('presence', PRESENCES),
    xp: f.optNumber('xp', COUNT),
    level: f.optNumber('level', COUNT),
    gamesPlayed: f.optNumber('gamesPlayed', COUNT),
    gamesWon: f.optNumber('gamesWon', COUNT),
    honor: f.optNumber('honor', COUNT),
    badge: f.optText('badge'),
    twoFactorEnabled: f.optFlag('twoFactorEnabled'),
    leaguePoints: f.optNumber('leaguePoints', POINTS),
    leagueRank: rank,
    leaguePosition: f.optNumber('leaguePosition', POSITION),
    verifiedWins: f.optNumber('verifiedWins', COUNT),
    verifiedGames: f.optNumber('verifiedGames', COUNT),
  });
}

/**
 * A stored account: a profile with its password record and creation time. A password record that
 * is not text reads as empty, which no password matches.
 */
export function readUserAccount(value: unknown, note: ReadNote = ignoredNote()): UserAccount | undefined {
  const profile = readUserProfile(value, note);
  if (!profile) return undefined;
  const f = fieldsOf(value as Record<string, unknown>, note);
  return { ...profile, passwordHash: f.text('passwordHash'), createdAt: f.number('createdAt', TIME, 0) };
}

/**
 * A copy without the keys whose value is undefined, so a stored record keeps its written form. The
 * copy is built afresh rather than by deleting keys, which would leave slow objects behind.
 */
export function withoutUndefined<T extends object>(record: T): T {
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(record)) {
    const value = (record as Record<string, unknown>)[key];
    if (value !== undefined) out[key] = value;
  }
  return out as T;
}
