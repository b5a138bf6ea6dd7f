import type { UserProfile } from '../platform/records';

/** The interface theme of a user; anything but "light", no user included, is "dark". */
export const themeOf = (user: Pick<UserProfile, 'theme'> | null) => (user?.theme === 'light' ? 'light' : 'dark');

/** The page's own colour in each theme, the dark one as the entry page declares it at start. */
export const themeColours = { dark: '#0a100e', light: '#f3efe5' } as const;

/**
 * Switches the palette on the root element (whose style sheet also switches `color-scheme`, so the
 * page's own controls follow) and declares the page's colour as its theme colour: the desktop window
 * draws what it shows outside the page, such as a select's open list, light or dark after it.
 */
export function applyTheme(theme: 'dark' | 'light', root: HTMLElement = document.documentElement): void {
  root.dataset.theme = theme;
  root.ownerDocument.querySelector('meta[name="theme-color"]')?.setAttribute('content', themeColours[theme]);
}
