// The Vintage Cube page in the real window: a local draft with dev players and the first picks of
// pack one, with real pointer input through WebKitWebDriver.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from 'vitest';
import type { PageDriver } from './pageDriver';
import { registerAnn } from './pageJourneys';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { ownBoardProblems } from './tableFit';
import { literal } from './windowJourneyDriver';

const shots = path.resolve(import.meta.dirname, '../../build/screenshots');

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
    // The card service is out of reach, as on a machine without a network: every HTTPS request goes
    // to a closed loopback port, and the duel is built from the pool's own names.
    realWindow = await startRealWindow({ env: { QM_TEST_HTTPS_PROXY: 'http://127.0.0.1:9' } });
    session = await realWindow.open();
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it('creates a local draft with dev players and makes the first picks of pack one', { timeout: 120_000 }, async () => {
    const page = session.page;
    await registerAnn(page);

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

  it(
    'finishes the draft with forty Islands and opens the duel with the fullscreen toggle and the own board whole',
    { timeout: 180_000 },
    async () => {
      const { driver, page } = session;
      onTestFailed(async () => {
        mkdirSync(shots, { recursive: true });
        writeFileSync(path.join(shots, 'window-duel-failure.png'), await page.screenshot());
      });
      const shown = async (xpath: string) => {
        const element = await driver.wait(until.elementLocated(By.xpath(xpath)), 15_000, `nothing matches ${xpath}`);
        await driver.wait(until.elementIsVisible(element), 15_000, `not shown: ${xpath}`);
        return element;
      };
      const button = (name: string) =>
        shown(`//button[normalize-space(.)=${literal(name)} or @aria-label=${literal(name)}]`);
      const size = (width: number, height: number) =>
        page.evaluate(
          (want) =>
            new Promise<boolean>((resolve) => {
              const started = Date.now();
              const check = () => {
                if (innerWidth === want.width && innerHeight === want.height)
                  requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
                else if (Date.now() - started > 15_000) resolve(false);
                else setTimeout(check, 50);
              };
              check();
            }),
          { width, height },
        );

      // The rest of the draft, one pick after another, then a deck of forty Islands.
      for (let picks = 0; (await driver.findElements(By.id('cube-builder-title'))).length === 0; picks += 1) {
        expect(picks, 'the draft never reaches deck building').toBeLessThan(45);
        const heading = await page.evaluate(
          () => document.querySelector('#cube-drafting-title')?.textContent ?? '',
          null,
        );
        await page.click('.cube-grid--pack .cube-tile');
        await driver.wait(
          async () =>
            (await page.evaluate(() => document.querySelector('#cube-drafting-title')?.textContent ?? '', null)) !==
            heading,
          15_000,
          `the draft stays at ${heading}`,
        );
      }
      await (await shown("//label[span='Island']//input")).sendKeys('40');
      await (await button('Submit 40-card deck')).click();
      const enter = await button('Enter / resume duel');
      await driver.wait(until.elementIsEnabled(enter), 15_000, 'the duel cannot be entered');
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' });", enter);
      await enter.click();

      // The duel: its top bar holds the fullscreen toggle beside the way back, as the four-seat table's.
      // Entering waits for the card service's look-ups of the deck's names, which the service out of
      // reach fails, or which give up within their wait limit.
      await driver.wait(until.elementLocated(By.css('main.duel-screen')), 30_000, 'the duel does not open');
      expect(
        await page.evaluate(
          () =>
            [...document.querySelectorAll('nav[aria-label="Table navigation"] button')].map((b) =>
              b.getAttribute('aria-label'),
            ),
          null,
        ),
      ).toEqual(['Enter fullscreen', 'Back to bracket']);
      if ((await driver.findElements(By.css('.hand-row__opening'))).length > 0)
        await (await button('Draw opening hand')).click();
      await driver.wait(
        async () => (await page.evaluate(() => document.querySelector('.hand-row__count')?.textContent, null)) === '7',
        15_000,
        'no opening hand',
      );
      mkdirSync(shots, { recursive: true });
      for (const [width, height] of [
        [1600, 1000],
        [1280, 800],
      ]) {
        await driver.manage().window().setRect({ width, height });
        expect(await size(width, height), `the window is not ${width} x ${height}`).toBe(true);
        expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);
        writeFileSync(path.join(shots, `window-duel-${width}x${height}.png`), await page.screenshot());
      }

      // The toggle fills the screen with the duel and gives the window back.
      // The page under the duel has a toggle of its own; this is the duel's.
      const toggle = (name: string) =>
        shown(`//nav[@aria-label='Table navigation']//button[@aria-label=${literal(name)}]`);
      await (await toggle('Enter fullscreen')).click();
      expect(await size(realWindow.screen.width, realWindow.screen.height), 'the duel does not fill the screen').toBe(
        true,
      );
      expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);
      writeFileSync(path.join(shots, 'window-duel-fullscreen.png'), await page.screenshot());
      await (await toggle('Exit fullscreen')).click();
      expect(await size(1280, 800), 'the window stays in fullscreen').toBe(true);
    },
  );
});
