// A page that fails to render, forced through the test builds' fault hook (`window.__qmTestFaults`,
// which the desktop program's test build defines and the Chromium suite defines the same way): the
// page's notice shows in the shell while the sidebar keeps working. Written against PageDriver, so
// it runs in Chromium and in the real window.
import { expect } from 'vitest';
import type { PageDriver } from './pageDriver';
import { registerAnn } from './pageJourneys';

/** What the page's script sees of the hook. */
declare global {
  interface Window {
    __qmTestFaults?: Set<string>;
  }
}

/** Defines the hook as the test build of the desktop program does, for a browser that has no such host. */
export const DEFINE_FAULT_HOOK = `Object.defineProperty(window, '__qmTestFaults', {
  value: new Set(), writable: false, configurable: false, enumerable: false,
});`;

const PANEL = '.morvane-shell__page .screen-fault';

/** Polls the page until fn answers true, or fails the test with the reason. */
async function until(page: PageDriver, what: string, fn: (arg: null) => boolean): Promise<void> {
  const started = Date.now();
  while (!(await page.evaluate(fn, null))) {
    if (Date.now() - started > 15_000) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Read as text content: WebKit's driver answers an empty text for the clipped title.
const pageTitle = (page: PageDriver) =>
  page.evaluate(() => document.querySelector('.morvane-shell__title')?.textContent, null);

/** From a first start: registers, makes the decks page fail and opens it; the notice is on screen. */
export async function openFailingPage(page: PageDriver): Promise<void> {
  await registerAnn(page);

  expect(await page.evaluate(() => window.__qmTestFaults instanceof Set, null), 'the fault hook is missing').toBe(true);
  await page.evaluate(() => void window.__qmTestFaults!.add('decks'), null);
  await page.click('button[aria-label="Decks"]');
  await page.waitFor(PANEL);
  expect(await page.text(`${PANEL} .screen-fault__title`)).toBe('This screen could not be shown.');
  expect(await page.text(`${PANEL} .screen-fault__kicker`)).toMatch(/^decks$/i);
  expect(await pageTitle(page)).toBe('Decks');
  // Painted before anyone looks: fonts ready and two frames for the compositor.
  await page.evaluate(async () => {
    await document.fonts.ready;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, null);
}

/** From the notice: another page shows normally, the failing one fails again, and reload redraws it once it renders. */
export async function leaveFailingPage(page: PageDriver): Promise<void> {
  await page.click('button[aria-label="League"]');
  await until(page, 'the league page', () => document.querySelector('.morvane-shell__title')?.textContent === 'League');
  await page.waitFor('.morvane-shell__page .page-heading');
  expect(await page.evaluate(() => document.querySelector('.screen-fault') === null, null)).toBe(true);

  await page.click('button[aria-label="Decks"]');
  await page.waitFor(PANEL);
  await page.evaluate(() => void window.__qmTestFaults!.delete('decks'), null);
  await page.click(`${PANEL} .screen-fault__action--primary`);
  // Text content again: the heading may still be rising into view, which the window's driver counts as hidden.
  await until(
    page,
    'the decks page after the reload',
    () =>
      document.querySelector('.screen-fault') === null &&
      document.querySelector('.morvane-shell__page .page-heading__title')?.textContent === 'Commander decks',
  );
}
