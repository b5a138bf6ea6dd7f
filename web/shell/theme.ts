import type { UserProfile } from '../platform/records';

/** The interface theme of a user; anything but "light", no user included, is "dark". */
export const themeOf = (user: Pick<UserProfile, 'theme'> | null) => (user?.theme === 'light' ? 'light' : 'dark');

/** Switches the palette on the root element. */
export function applyTheme(theme: 'dark' | 'light', root: HTMLElement = document.documentElement): void {
  root.dataset.theme = theme;
}
