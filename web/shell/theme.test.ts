// @vitest-environment jsdom
import { afterEach, expect, it } from 'vitest';
import { applyTheme, themeColours } from './theme';

afterEach(() => document.head.replaceChildren());

it.each(['light', 'dark'] as const)('switches the palette and the declared theme colour to %s', (theme) => {
  document.head.innerHTML = '<meta name="theme-color" content="#0a100e" />';
  applyTheme(theme === 'light' ? 'dark' : 'light');
  applyTheme(theme);
  expect(document.documentElement.dataset.theme).toBe(theme);
  expect(document.querySelector('meta[name="theme-color"]')?.getAttribute('content')).toBe(themeColours[theme]);
});
