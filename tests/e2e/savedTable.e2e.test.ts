// A draft duel's saved table in the local-play build, damaged in storage between two openings:
// damage that can be mended is, a save that cannot be used is kept and a new table starts, and
// "Reload screen" after a fault opens a new table rather than failing on the same save again.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolations } from './accessibility';
import { openCubePage, pickUntilBuilding } from './cubeJourney';
import { ann, dismissCatalogOffer, playwrightDriver, register, waitForSignIn } from './journeys';
import { DEFINE_FAULT_HOOK } from './screenFaultJourney';
import { screenshotAtBothSizes } from './screens';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

const SET_ASIDE =
  'The saved game could not be restored, so a new table was started. The saved game is kept on this device.';
const BACKUP_KEY = 'quillmere.table-save.backup.v1';
const FAULT_TITLE = 'This screen could not be shown.';

/** The one saved table of the page: its key and text. */
const savedTable = (page: Page) =>
  page.evaluate(() => {
    const key = Object.keys(localStorage).find((k) => k.startsWith('quillmere.cube.game.'));
    return { key: key!, text: key ? localStorage.getItem(key)! : '' };
  });

/** Every text kept in the backup database, oldest first. */
const keptInDatabase = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<string[]>((resolve, reject) => {
        const open = indexedDB.open('quillmere-backups', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('texts', { autoIncrement: true });
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const all = open.result.transaction('texts', 'readonly').objectStore('texts').getAll();
          all.onsuccess = () => {
            open.result.close();
            resolve((all.result as { text: string }[]).map((entry) => entry.text));
          };
          all.onerror = () => reject(all.error);
        };
      }),
  );

const ownLife = (page: Page) =>
  page.locator('.commander-board--own .player-hud__life .player-hud__value').textContent();

describe('a saved draft duel in Chromium', () => {
  let server: AssetServer;
  let chromium: BrowserSession;
  let context: BrowserContext;

  beforeAll(async () => {
    server = await startAssetServer();
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await context?.close();
    await chromium?.close();
    server?.stop();
  });

  it(
    'mends a damaged save, sets an unusable one aside for a new table, and never fails twice on a reload',
    { timeout: 240_000 },
    async () => {
      context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
      await context.route('https://api.scryfall.com/**', (route) => route.abort());
      await context.addInitScript(DEFINE_FAULT_HOOK);
      const page = await context.newPage();
      const uncaught: string[] = [];
      page.on('pageerror', (error) => uncaught.push(error.message));
      const driver = playwrightDriver(page);

      // A two-player draft with one dev player, to the first duel.
      await page.goto(server.url);
      await dismissCatalogOffer(page);
      await waitForSignIn(driver);
      await register(driver, ann);
      await openCubePage(page);
      await page.getByLabel('Players', { exact: true }).selectOption('2');
      await driver.click('Create Vintage Cube lobby');
      await driver.click('Add dev player');
      await driver.click('Start draft');
      await page.locator('#cube-drafting-title').waitFor();
      await pickUntilBuilding(page);
      const tiles = page.locator('.cube-builder__pool .cube-tile');
      for (let i = 0; i < 23; i += 1) await tiles.nth(i).click();
      await page.getByLabel('Island', { exact: true }).fill('17');
      await driver.click('Submit 40-card deck');
      await driver.waitForText('Tournament bracket');

      const enterDuel = async () => {
        await driver.click('Enter / resume duel');
        await page.locator('.cube-duel').waitFor();
      };
      const backToBracket = async () => {
        await page.getByRole('button', { name: 'Back to bracket' }).click();
        await driver.waitForText('Tournament bracket');
      };
      const loseOneLife = () => page.getByRole('button', { name: 'Lose one life' }).click();

      // Play a little: the table saves itself.
      await enterDuel();
      await loseOneLife();
      await expect.poll(() => ownLife(page)).toBe('19');
      const { key } = await savedTable(page);
      await backToBracket();

      // A save from a build with one field fewer and a null mana pool: mended, the game goes on.
      const mendable = await page.evaluate((k) => {
        const json = JSON.parse(localStorage.getItem(k)!);
        delete json.assistanceEnabled;
        json.players[json.localPlayerId].manaPool = null;
        localStorage.setItem(k, JSON.stringify(json));
        return localStorage.getItem(k)!;
      }, key);
      await enterDuel();
      expect(await ownLife(page)).toBe('19');
      expect(await page.getByText(FAULT_TITLE).count()).toBe(0);
      expect(await page.evaluate((k) => localStorage.getItem(k), BACKUP_KEY)).toBe(mendable);
      await backToBracket();

      // An empty players map cannot be used: a new table, told, and the save kept (the backup key
      // is taken now, so it goes to the backup database) before the new table is saved over it.
      const unusable = await page.evaluate((k) => {
        const json = JSON.parse(localStorage.getItem(k)!);
        json.players = {};
        localStorage.setItem(k, JSON.stringify(json));
        return localStorage.getItem(k)!;
      }, key);
      await enterDuel();
      await page.getByText(SET_ASIDE).waitFor();
      expect(await ownLife(page)).toBe('20');
      await expect.poll(() => keptInDatabase(page)).toContain(unusable);
      expect(await seriousViolations(page)).toEqual([]);
      expect(await screenshotAtBothSizes(page, 'saved-table-set-aside')).toEqual([]);
      await page.setViewportSize({ width: 1600, height: 1000 });
      await loseOneLife();
      await expect.poll(() => ownLife(page)).toBe('19');
      expect(await page.getByText(SET_ASIDE).count()).toBe(0);
      const renewed = await savedTable(page);
      expect(JSON.parse(renewed.text).players[JSON.parse(renewed.text).localPlayerId].life).toBe(19);

      // The table fails while drawing; "Reload screen" sets its save aside and draws a new table.
      await backToBracket();
      await page.evaluate(() => void (window as { __qmTestFaults?: Set<string> }).__qmTestFaults!.add('table'));
      await driver.click('Enter / resume duel');
      await page.getByText(FAULT_TITLE).waitFor();
      await page.evaluate(() => void (window as { __qmTestFaults?: Set<string> }).__qmTestFaults!.delete('table'));
      await page.getByRole('button', { name: 'Reload screen' }).click();
      await page.getByText(SET_ASIDE).waitFor();
      expect(await page.getByText(FAULT_TITLE).count()).toBe(0);
      expect(await ownLife(page)).toBe('20');
      await expect.poll(() => keptInDatabase(page)).toEqual([unusable, renewed.text]);
      expect(uncaught).toEqual([]);
    },
  );
});
