// The Vintage Cube page in the real window: a local draft with dev players and the first picks of
// pack one, with real pointer input through WebKitWebDriver.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { PageDriver } from './pageDriver';
import { openApp } from './pageJourneys';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';

/** Waits until the element's text is the given one. */
async function waitForText(page: PageDriver, selector: string, text: string): Promise<void> {
  const found = await page.evaluate(
    ({ selector, text }) =>
      new Promise<boolean>((resolve) => {
        const started = Date.now();
        const check = () => {
          if (document.querySelector(selector)?.textContent === text) resolve(true);
          else if (Date.now() - started > 15_000) resolve(false);
          else setTimeout(check, 50);
        };
        check();
      }),
    { selector, text },
  );
  expect(found, `${selector} never read "${text}"`).toBe(true);
}

describe('Vintage Cube in the real window', () => {
  let realWindow: RealWindow;
  let session: WindowSession;

  beforeAll(async () => {
    realWindow = await startRealWindow();
    session = await realWindow.open();
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it('creates a local draft with dev players and makes the first picks of pack one', { timeout: 120_000 }, async () => {
    const page = session.page;
    await openApp(page);
    await page.click('.quil-auth__tabs button:nth-child(2)');
    await page.type('input[autocomplete="email"]', 'ann@example.com');
    await page.type('input[autocomplete="username"]', 'ann');
    await page.type('input[autocomplete="nickname"]', 'Ann Lee');
    await page.type('input[autocomplete="new-password"]', 'password1');
    await page.click('.quil-auth__submit');
    await page.waitFor('nav[aria-label="Quillmere navigation"]');

    await page.click('button[aria-label="Vintage Cube"]');
    await page.click('form[aria-labelledby="cube-create-title"] button[type="submit"]');
    await page.waitFor('#cube-waiting-title');
    for (let seated = 2; seated <= 8; seated += 1) {
      await page.click('.cube-actions button:first-child');
      await waitForText(page, '.cube-session span:nth-of-type(2)', `${seated}/8 players`);
    }
    await page.click('.cube-actions button:last-child');
    await waitForText(page, '#cube-drafting-title', 'Pack 1 / 3 Pick 1 / 15');

    const firstCard = await page.evaluate(
      () => document.querySelector('.cube-grid--pack .cube-tile')?.getAttribute('aria-label') ?? '',
      null,
    );
    await page.click('.cube-grid--pack .cube-tile');
    await waitForText(page, '#cube-drafting-title', 'Pack 1 / 3 Pick 2 / 15');
    await page.click('.cube-grid--pack .cube-tile');
    await waitForText(page, '#cube-drafting-title', 'Pack 1 / 3 Pick 3 / 15');
    await waitForText(page, '.cube-pool summary', 'Your pool · 2 cards');
    expect(await page.text('.cube-pool__list .cube-chip:first-child')).toBe(firstCard.replace(/^Draft /, ''));
  });
});
