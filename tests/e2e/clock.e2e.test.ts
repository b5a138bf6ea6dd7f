// A clock set back ten minutes in local play, as a time correction would: a draft duel with its
// saved table, and a local game on the tabletop, both go on.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { openCubePage, pickUntilBuilding } from './cubeJourney';
import { ann, dismissCatalogOffer, playwrightDriver, register, waitForSignIn } from './journeys';
import { button, chooseDeckAndReady, createLobby, EXPORTED_LIST, importDeck } from './lobbyJourneys';
import { useLocalApp } from './suites';

const TEN_MINUTES = 600_000;
const CLOSED_TEXT = 'This table is closed. Tables close after 5 minutes without player activity.';

/** The saved tables of local games in the page's storage, by key. */
const savedTables = (page: Page) =>
  page.evaluate(
    () =>
      Object.fromEntries(
        Object.keys(localStorage)
          .filter((key) => key.startsWith('quillmere.cube.game.'))
          .map((key) => [key, localStorage.getItem(key)]),
      ),
    null,
  );

/** Sets the page's clock back ten minutes and lets three seconds of its timers run. */
async function setClockBack(page: Page): Promise<void> {
  const now = await page.evaluate(() => Date.now(), null);
  await page.clock.setSystemTime(now - TEN_MINUTES);
  // The local table's lobby watch and the draft's polling run every second.
  await page.clock.runFor(3_000);
}

const handSize = (page: Page) => page.locator('.hand-row [data-card-id]').count();

describe('a clock set back in local play', () => {
  const app = useLocalApp();

  it('keeps a draft duel with its saved table, and a local game', { timeout: 180_000 }, async () => {
    const { page, server } = app;
    // No card service here: card tiles show their names.
    await app.context.route('https://api.scryfall.com/**', (route) => route.abort());
    // The page's clock runs as usual from here on, and can be set back.
    await page.clock.install({ time: Date.now() });
    await page.goto(server.url);
    await waitForSignIn(playwrightDriver(page));
    await dismissCatalogOffer(page);
    await register(playwrightDriver(page), ann);

    // A two-player draft, drafted and built, and its duel opened with a hand drawn.
    await openCubePage(page);
    await page.getByLabel('Players', { exact: true }).selectOption('2');
    await button(page, 'Create Vintage Cube lobby').click();
    await button(page, 'Add dev player').click();
    await button(page, 'Start draft').click();
    await page.locator('#cube-drafting-title').waitFor();
    await pickUntilBuilding(page);
    const tiles = page.locator('.cube-builder__pool .cube-tile');
    for (let i = 0; i < 23; i += 1) await tiles.nth(i).click();
    await page.getByLabel('Island', { exact: true }).fill('17');
    await button(page, 'Submit 40-card deck').click();
    await page.getByText('Tournament bracket').waitFor();
    await button(page, 'Enter / resume duel').click();
    await page.locator('.cube-duel').waitFor();
    await button(page, 'Draw opening hand').click();
    await page.waitForFunction(() => document.querySelectorAll('.hand-row [data-card-id]').length > 0);
    const drawn = await handSize(page);
    const [duelKey, ...others] = Object.keys(await savedTables(page));
    expect(others).toEqual([]);

    await setClockBack(page);
    expect(await page.getByText(CLOSED_TEXT).count()).toBe(0);
    // An action touches the draft and is saved as before.
    const before = (await savedTables(page))[duelKey];
    await page.locator('.hand-row [data-card-id]').first().dblclick();
    await page.waitForFunction(
      ({ key, text }) => localStorage.getItem(key) !== text && localStorage.getItem(key) !== null,
      { key: duelKey, text: before },
    );
    expect(await page.getByText(CLOSED_TEXT).count()).toBe(0);
    const played = await handSize(page);
    expect(played).toBe(drawn - 1);
    await button(page, 'Back to bracket').click();
    await page.getByText('Tournament bracket').waitFor();

    // A four-seat local game on the tabletop.
    await importDeck(page, 'Atraxa Superfriends', "Atraxa, Praetors' Voice", EXPORTED_LIST);
    await createLobby(page, 'Friday Four');
    for (let i = 0; i < 3; i += 1) await button(page, 'Add dev player').first().click();
    await page.locator('.lobby-seat--empty').waitFor({ state: 'detached' });
    await chooseDeckAndReady(page, "Atraxa Superfriends — Atraxa, Praetors' Voice");
    await page.waitForFunction(
      () => !(document.querySelector('.lobby-controls .qm-button--primary') as HTMLButtonElement).disabled,
    );
    await button(page, 'Start Game').click();
    await page.getByRole('main', { name: 'Commander tabletop' }).waitFor();

    await setClockBack(page);
    expect(await page.getByText(CLOSED_TEXT).count()).toBe(0);
    await button(page, 'Draw opening hand').click();
    await page.waitForFunction(() => document.querySelectorAll('.hand-row [data-card-id]').length > 0);
    expect(await page.getByText(CLOSED_TEXT).count()).toBe(0);
    // The four-seat table is kept nowhere: leaving it is confirmed first.
    await button(page, 'Leave game').click();
    await button(page, 'Leave table').click();

    // The draft duel opens again on its saved table.
    await openCubePage(page);
    await button(page, 'Enter / resume duel').click();
    await page.locator('.cube-duel').waitFor();
    await page.waitForFunction(() => document.querySelectorAll('.hand-row [data-card-id]').length > 0);
    expect(await handSize(page)).toBe(played);
  });
});
