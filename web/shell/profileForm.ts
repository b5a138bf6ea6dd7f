/** Pure decisions of the profile page: level figures, the preview card, field filters and button labels. */
import type { UserProfile } from '../platform/records';
import { levelForXp, xpForLevel } from '../ui/levels';
import { DEFAULT_ACCENT, countOf, safeAccentColor } from '../ui/userView';

export interface LevelFigures {
  level: number;
  xp: number;
  /** "150 XP " and "250 to level 3". */
  xpText: string;
  toNextText: string;
  barMax: number;
  barValue: number;
}

/** The banner's level, experience line and bar, from the stored level or the experience. */
export function levelFigures(user: Pick<UserProfile, 'level' | 'xp'>): LevelFigures {
  const level = typeof user.level === 'number' && Number.isFinite(user.level) ? user.level : levelForXp(user.xp);
  const xp = countOf(user.xp);
  const start = xpForLevel(level);
  const next = xpForLevel(level + 1);
  return {
    level,
    xp,
    xpText: `${xp} XP `,
    toNextText: `${Math.max(0, next - xp)} to level ${level + 1}`,
    barMax: Math.max(1, next - start),
    barValue: Math.max(0, xp - start),
  };
}

export interface ProfileFormValues {
  displayName: string;
  avatarImage?: string;
  accentColor: string;
  bio: string;
  theme: 'dark' | 'light';
}

export const DISPLAY_NAME_MAX = 40;
export const BIO_MAX = 240;

/** The form as the page opens: the user's own values, with the defaults where they have none. */
export function profileFormOf(user: UserProfile): ProfileFormValues {
  return {
    displayName: String(user.displayName ?? '').slice(0, DISPLAY_NAME_MAX),
    avatarImage: typeof user.avatarImage === 'string' && user.avatarImage !== '' ? user.avatarImage : undefined,
    accentColor: safeAccentColor(user.accentColor) ?? DEFAULT_ACCENT,
    bio: String(user.bio ?? '').slice(0, BIO_MAX),
    theme: user.theme === 'light' ? 'light' : 'dark',
  };
}

/** The card the banner shows while editing: the typed name, its first two letters, the chosen picture and accent. */
export function previewUser(user: UserProfile, form: ProfileFormValues): UserProfile {
  return {
    ...user,
    displayName: form.displayName,
    avatar: form.displayName.slice(0, 2).toUpperCase(),
    avatarImage: form.avatarImage,
    accentColor: form.accentColor,
  };
}

/** The authenticator code as typed: digits only, at most six. */
export const codeDigits = (typed: string) => typed.replace(/\D/g, '').slice(0, 6);

/** Which step the two-factor row offers. */
export type TwoFactorStep = 'disable' | 'enable' | 'setup';

export function twoFactorStep(enabled: boolean, pendingSecret: string | null): TwoFactorStep {
  if (enabled) return 'disable';
  return pendingSecret !== null ? 'enable' : 'setup';
}

export const TWO_FACTOR_BUTTONS: Record<TwoFactorStep, string> = {
  disable: 'Disable 2FA',
  enable: 'Enable 2FA',
  setup: 'Set up 2FA',
};
