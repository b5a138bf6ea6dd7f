// The Vintage Cube screens of the local-play build: a whole draft with dev players, from the menu
// to the second round of the bracket, with a reload in the middle of the draft and of the deck; and
// where a duel entry that waits on the card service says so.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { seriousViolations } from './accessibility';
import {
  bracketDraft,
  draftHeading,
  openCubePage,
  pickFirstCard,
  pickUntilBuilding,
  tileNameProblems,
} from './cubeJourney';
import { ann, dismissCatalogOffer, playwrightDriver, register, waitForSignIn, type JourneyDriver } from './journeys';
import { screenshotAtBothSizes, screenshotPath, WINDOW_SIZES } from './screens';
import { PLATFORM_KEY, SESSION_KEY, storedPlatform } from './storedRecords';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

/** Whether the element is inside the viewport and inside every box that scrolls around it. */
function inViewOfEveryBox(element: Element): boolean {
  const box = element.getBoundingClientRect();
  const within = (outer: { top: number; bottom: number }) => box.top >= outer.top - 1 && box.bottom <= outer.bottom + 1;
  if (!within({ top: 0, bottom: innerHeight })) return false;
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && !within(parent.getBoundingClientRect())) return false;
  }
  return true;
}

describe('Vintage Cube in local play', () => {
  let server: AssetServer;
  let chromium: BrowserSession;
  let context: BrowserContext;
  let page: Page;
  let driver: JourneyDriver;
  let errors: string[];

  beforeAll(async () => {
    server = await startAssetServer();
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await chromium?.close();
    server?.stop();
  });
  beforeEach(async () => {
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    // No card service here: card tiles show their names.
    await context.route('https://api.scryfall.com/**', (route) => route.abort());
    page = await context.newPage();
    errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    driver = playwrightDriver(page);
  });
  afterEach(async () => {
    expect(errors).toEqual([]);
    await context.close();
  });

  const checkScreen = async (name: string) => {
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, name)).toEqual([]);
    await page.setViewportSize({ width: 1600, height: 1000 });
  };

  /** Tile names break between words only, and the longest words of the cube fit, at each size. */
  const checkTileNames = async (grid: string) => {
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      expect(await tileNameProblems(page, grid), `${size.width} x ${size.height}`).toEqual({ broken: [], cut: [] });
    }
    await page.setViewportSize({ width: 1600, height: 1000 });
  };

  it(
    'drafts three packs, builds and submits a deck, plays a tabletop duel and reaches round two',
    { timeout: 240_000 },
    async () => {
      await page.goto(server.url);
      await dismissCatalogOffer(page);
      await waitForSignIn(driver);
      await register(driver, ann);
      await openCubePage(page);
      await driver.waitForText('Three packs. Forty-card decks. One champion.');
      const source = page.getByRole('link', { name: /MTGO · 540 cards/ });
      expect(await source.getAttribute('target')).toBe('_blank');
      await driver.waitForText(
        'Local development: use dev players, or accounts in this browser. For friends, run the online backend.',
      );
      await checkScreen('cube-menu');

      await page.getByLabel('Players', { exact: true }).selectOption('4');
      await driver.click('Create Vintage Cube lobby');
      await driver.waitForText('Gather your table');
      expect(await page.getByRole('button', { name: 'Start draft' }).isDisabled()).toBe(true);
      for (let i = 0; i < 3; i += 1) await driver.click('Add dev player');
      await driver.waitForText('4/4 players');
      expect(await page.getByRole('button', { name: 'Add dev player' }).isDisabled()).toBe(true);
      await checkScreen('cube-waiting');
      await driver.click('Start draft');

      await page.locator('#cube-drafting-title').waitFor();
      expect(await draftHeading(page)).toBe('Pack 1 / 3 Pick 1 / 15');
      await driver.waitForText('15 in pack · Pass left');
      await checkScreen('cube-drafting');
      await checkTileNames('.cube-grid--pack');
      for (let i = 0; i < 20; i += 1) await pickFirstCard(page);
      expect(await draftHeading(page)).toBe('Pack 2 / 3 Pick 6 / 15');
      await driver.waitForText('10 in pack · Pass right');
      await driver.waitForText('Your pool · 20 cards');

      // A reload resumes the open draft where it was.
      await driver.reload();
      await openCubePage(page);
      await page.locator('#cube-drafting-title').waitFor();
      expect(await draftHeading(page)).toBe('Pack 2 / 3 Pick 6 / 15');
      expect(await pickUntilBuilding(page)).toBe(25);

      await driver.waitForText('0 / 40 minimum');
      expect(await page.getByRole('button', { name: 'Submit 0-card deck' }).isDisabled()).toBe(true);
      const tiles = page.locator('.cube-builder__pool .cube-tile');
      expect(await tiles.count()).toBe(45);
      for (let i = 0; i < 23; i += 1) await tiles.nth(i).click();
      await page.getByLabel('Island', { exact: true }).fill('17');
      await driver.waitForText('Main deck · 40');
      await checkScreen('cube-building');
      await checkTileNames('.cube-builder__pool .cube-grid');

      // A refused import is shown where the user is looking, at either size, though the line stands
      // low in the deck column, which scrolls on its own.
      await page.getByText('Import main deck as text').click();
      await page.getByLabel('Cube deck text', { exact: true }).fill('1 Not A Pool Card');
      for (const size of [...WINDOW_SIZES].reverse()) {
        await page.setViewportSize(size);
        await page.getByRole('button', { name: 'Replace main deck from text' }).click();
        const refusal = page.locator('.cube-message');
        await refusal.waitFor();
        expect(await refusal.textContent()).toBe('Not in your pool: Not A Pool Card');
        expect(await refusal.evaluate(inViewOfEveryBox), `${size.width} x ${size.height}`).toBe(true);
        await page.screenshot({ path: screenshotPath(`cube-import-error-${size.width}x${size.height}`) });
      }
      await page.setViewportSize({ width: 1600, height: 1000 });
      await driver.waitForText('Main deck · 40');

      // The working deck is kept across a reload.
      await driver.reload();
      await openCubePage(page);
      await driver.waitForText('Main deck · 40');
      expect(await page.getByLabel('Island', { exact: true }).inputValue()).toBe('17');
      await page.getByLabel('Swamp', { exact: true }).fill('75');
      expect(await page.getByLabel('Swamp', { exact: true }).inputValue()).toBe('60');
      await page.getByLabel('Swamp', { exact: true }).fill('0');

      await driver.click('Submit 40-card deck');
      await driver.waitForText('Tournament bracket');
      await driver.waitForText('One game per match · 20 life · both players confirm the winner.');
      await driver.waitForText('Round 1');
      await checkScreen('cube-bracket');

      await driver.click('Enter / resume duel');
      await page.locator('.cube-duel').waitFor();
      expect(await page.locator('.morvane-shell__nav').count()).toBe(1);
      // The duel's top bar holds the fullscreen toggle among its window actions, as the four-seat table's does.
      const navigation = page.getByRole('navigation', { name: 'Table navigation' });
      await navigation.getByRole('button', { name: 'Enter fullscreen' }).waitFor();
      expect(
        await navigation.getByRole('button').evaluateAll((els) => els.map((el) => el.getAttribute('aria-label'))),
      ).toEqual(['Enter fullscreen', 'Back to bracket']);
      const lives = await page.locator('.player-hud__life .player-hud__value').allTextContents();
      expect(lives.length).toBe(2);
      expect(lives.every((life) => life === '20')).toBe(true);
      await page.getByRole('button', { name: 'Back to bracket' }).click();
      await driver.waitForText('Tournament bracket');

      await driver.click(`Winner: ${ann.displayName}`);
      await page
        .getByRole('button', { name: /^Advance DEV: / })
        .first()
        .click();
      await driver.waitForText('Round 2');
      await checkScreen('cube-bracket-round-two');
    },
  );

  it('says a slow entry is still fetching card data under the pressed button, moving nothing in the bracket', async () => {
    // The card service takes every request and never answers.
    await context.unroute('https://api.scryfall.com/**');
    await context.route('https://api.scryfall.com/**', () => undefined);
    const now = Date.now();
    const user = 'user-e2e';
    await page.goto(server.url);
    await page.evaluate(
      (items) => {
        localStorage.clear();
        for (const [key, text] of Object.entries(items)) localStorage.setItem(key, text);
      },
      {
        [PLATFORM_KEY]: JSON.stringify(storedPlatform(user, [], now)),
        'quillmere.cube.sessions.v1': JSON.stringify({
          SLOWDUEL: bracketDraft('SLOWDUEL', { id: user, name: 'Ann' }, 'tabletop', now),
        }),
        [`quillmere.cube.active.${user}`]: 'SLOWDUEL',
        [SESSION_KEY]: user,
      },
    );
    await page.goto(server.url);
    await dismissCatalogOffer(page);
    await openCubePage(page);
    const enter = page.getByRole('button', { name: 'Enter / resume duel' });
    await enter.waitFor();

    // Where every match panel and the bracket stand at each size, before and during the wait.
    const boxes = () =>
      page.evaluate(() =>
        ['.cube-bracket', '.cube-match', '.cube-match__actions'].flatMap((selector) =>
          [...document.querySelectorAll(selector)].map((element) => {
            const { x, y, width, height } = element.getBoundingClientRect();
            return `${selector} ${x},${y} ${width}x${height}`;
          }),
        ),
      );
    const idle = new Map<number, string[]>();
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      idle.set(size.width, await boxes());
    }

    await enter.click();
    const word = page.locator('.cube-match__wait');
    await page.waitForFunction(
      (text) => document.querySelector('.cube-match__wait')?.textContent === text,
      'Still fetching card data from the card service…',
      { timeout: 10_000 },
    );
    expect(await word.getAttribute('role')).toBe('status');
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await page.evaluate(() => new Promise(requestAnimationFrame));
      expect(await boxes(), `${size.width} x ${size.height}`).toEqual(idle.get(size.width));
      // Right under the pressed button, inside its match, and whole within the room kept for it.
      const button = (await enter.boundingBox())!;
      const said = (await word.boundingBox())!;
      expect(said.y - (button.y + button.height)).toBeGreaterThanOrEqual(0);
      expect(said.y - (button.y + button.height)).toBeLessThan(12);
      expect(await word.evaluate((element) => element.scrollHeight <= element.clientHeight)).toBe(true);
      await page.screenshot({ path: screenshotPath(`cube-entry-waiting-${size.width}x${size.height}`) });
    }
    expect(await seriousViolations(page)).toEqual([]);
  });
});
