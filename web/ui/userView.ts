/** Pure decisions of the shared view pieces: what of a user's record may be shown, and how. */
import type { LeagueRank, UserProfile } from '../platform/records';
import { shownLevel } from './levels';

export const DEFAULT_ACCENT = '#62e6bb';

/** A picture is shown only when it is an inline image address; anything else could load from afar. */
export function safeAvatarImage(image: unknown): string | undefined {
  return typeof image === 'string' && image.startsWith('data:image/') ? image : undefined;
}

/** An accent colour is used only in the form "#RRGGBB"; anything else could inject style. */
export function safeAccentColor(color: unknown): string | undefined {
  return typeof color === 'string' && /^#[0-9a-fA-F]{6}$/.test(color) ? color : undefined;
}

/** The accent of a user's shell and avatar border. */
export const accentOf = (user: Pick<UserProfile, 'accentColor'> | null | undefined) =>
  safeAccentColor(user?.accentColor) ?? DEFAULT_ACCENT;

/** The letters shown when there is no picture. */
export function avatarLetters(user: Pick<UserProfile, 'avatar' | 'displayName' | 'username'>): string {
  if (typeof user.avatar === 'string' && user.avatar !== '') return user.avatar;
  const name =
    typeof user.displayName === 'string' && user.displayName.trim() !== '' ? user.displayName : (user.username ?? '?');
  return String(name).trim().slice(0, 2).toUpperCase() || '?';
}

/** The name a user is shown under. */
export const displayNameOf = (user: Pick<UserProfile, 'displayName' | 'username'>) =>
  typeof user.displayName === 'string' && user.displayName !== '' ? user.displayName : String(user.username ?? '');

/** The badge text and class suffix, or nothing for a user without one. */
export function badgeOf(user: Pick<UserProfile, 'badge'>): { text: string; modifier: string } | null {
  if (typeof user.badge !== 'string' || user.badge === '') return null;
  return { text: `[${user.badge}]`, modifier: classSuffix(user.badge) };
}

/** The tier word and its class suffix; a missing rank or tier reads "Unranked". */
export function tierOf(rank: LeagueRank | undefined): { word: string; modifier: string } {
  const word = typeof rank?.tier === 'string' && rank.tier !== '' ? rank.tier : 'Unranked';
  return { word, modifier: classSuffix(word) };
}

/** The presence class suffix; only the three known states get a style of their own. */
export function presenceOf(user: Pick<UserProfile, 'presence'>): string {
  return user.presence === 'offline' || user.presence === 'in-game' ? user.presence : 'online';
}

/** A word turned into a class-name suffix: lower case, anything but letters, digits and "-" dropped. */
export const classSuffix = (word: string) => word.toLowerCase().replace(/[^a-z0-9-]/g, '');

/** The two parts of the line under the name on the sidebar's account button, "@user" and "Level n". */
export const accountLine = (user: UserProfile) => ({
  handle: `@${user.username ?? ''}`,
  level: `Level ${shownLevel(user)}`,
});

/** A count that may be missing from a record. */
export const countOf = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
