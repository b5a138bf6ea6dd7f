// The Vintage Cube page of a build with an online-services address, against the fake services:
// joining by code, the revision guard of the poll, a draft the services have closed, a Forge duel
// entry left while its start is slow, a Forge match played in the Forge client's cube mode and left
// back to the bracket, a draft created while the user went elsewhere, and a stored working deck that
// cannot be read.
import type { BrowserContext, Page, Route } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { draftViewFor, type DraftSession } from '../../web/draft';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import { seriousViolations } from './accessibility';
import { bracketDraft, openCubePage } from './cubeJourney';
import { startForgeEngineStub, type ForgeEngineStub, type ForgeStep } from './forgeEngineStub';
import {
  ann,
  dismissCatalogOffer,
  playwrightDriver,
  register,
  waitForSignIn,
  type Account,
  type JourneyDriver,
} from './journeys';
import { buildOnlineApp, serveOnlineApp, type OnlineServer } from './onlineBuild';
import { screenshotAtBothSizes, screenshotPath } from './screens';
import { launchChromium, type BrowserSession } from './support';

const bob: Account = { email: 'bob@example.com', username: 'bob', displayName: 'Bob Reyes', password: 'password2' };
const CLOSED_TEXT = 'This table is closed. Tables close after 5 minutes without player activity.';

describe('Vintage Cube against the online services', () => {
  let build: ReturnType<typeof buildOnlineApp>;
  let services: FakeServices;
  let server: OnlineServer;
  let chromium: BrowserSession;
  const contexts: BrowserContext[] = [];

  beforeAll(async () => {
    build = buildOnlineApp('/api');
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await chromium?.close();
    build?.remove();
  });
  beforeEach(async () => {
    services = await startFakeServices();
    server = await serveOnlineApp(build.dir, services.base);
  });
  afterEach(async () => {
    for (const context of contexts.splice(0)) await context.close();
    await server.stop();
    await services.close();
  });

  /** A fresh browser profile with the account registered and the cube page open. */
  async function player(account: Account, url = server.url): Promise<{ page: Page; driver: JourneyDriver }> {
    const context = await chromium.browser.newContext({
      viewport: { width: 1600, height: 1000 },
      reducedMotion: 'reduce',
    });
    contexts.push(context);
    await context.route('https://api.scryfall.com/**', (route) => route.abort());
    const page = await context.newPage();
    const driver = playwrightDriver(page);
    await page.goto(url);
    await dismissCatalogOffer(page);
    await waitForSignIn(driver);
    await register(driver, account);
    await openCubePage(page);
    await driver.waitForText('Create a draft');
    return { page, driver };
  }

  it('lets a second player join by code, ignores an older poll answer, and forgets a closed draft', async () => {
    const host = await player(ann);
    await host.driver.waitForText('Share the code with friends signed in to Quillmere.');
    expect(await seriousViolations(host.page)).toEqual([]);
    expect(await screenshotAtBothSizes(host.page, 'cube-menu-online')).toEqual([]);
    await host.page.setViewportSize({ width: 1600, height: 1000 });

    await host.page.getByLabel('Players', { exact: true }).selectOption('2');
    await host.driver.click('Create Vintage Cube lobby');
    await host.driver.waitForText('Gather your table');
    const [draftId] = [...services.drafts.keys()];
    const annId = services.accounts.find((a) => a.user.username === 'ann')!.user.id;
    const olderView = draftViewFor(structuredClone(services.drafts.get(draftId)!), annId);

    const guest = await player(bob);
    await guest.page.getByLabel('Lobby code', { exact: true }).fill(`  ${draftId.toLowerCase()}  `);
    await guest.driver.click('Join draft');
    await guest.driver.waitForText('Gather your table');
    await guest.driver.waitForText('2/2 players');
    const joins = services.requests.filter((r) => r.method === 'POST' && r.path.endsWith(`/cubes/${draftId}/actions`));
    expect(joins.map((r) => r.body)).toEqual([{ type: 'join' }]);

    // The host's poll brings the second player in; an answer older than that is not shown. The
    // guest leaves the page first, so that the host's poll is the one to meet the older answer.
    await host.driver.waitForText('2/2 players');
    await guest.page.close();
    const isDraftPoll = (r: { url(): string; request(): { method(): string } }) =>
      r.url().endsWith(`/api/cubes/${draftId}`) && r.request().method() === 'GET';
    const older = host.page.waitForResponse(
      async (r) => isDraftPoll(r) && (await r.json()).revision === olderView.revision,
    );
    server.answerOnce(`GET /api/cubes/${draftId}`, {
      status: 200,
      contentType: 'application/json',
      body: JSON.stringify(olderView),
    });
    expect(await (await older).json()).toMatchObject({ players: [{ id: annId }] });
    // Checked within a few frames of that answer, well before the next poll could restore the view.
    await host.page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    );
    await host.page.waitForTimeout(100);
    expect(await host.page.getByText('2/2 players', { exact: true }).count()).toBe(1);
    expect(await host.page.getByRole('button', { name: 'Start draft' }).isEnabled()).toBe(true);

    // The services close the draft: the next poll's 410 returns to the menu with the closed text.
    services.drafts.delete(draftId);
    await host.driver.waitForText(CLOSED_TEXT);
    await host.driver.waitForText('Create a draft');
    expect(await host.page.evaluate((key) => localStorage.getItem(key), `quillmere.cube.active.${annId}`)).toBeNull();
    expect(await seriousViolations(host.page)).toEqual([]);
    expect(await screenshotAtBothSizes(host.page, 'cube-closed-online')).toEqual([]);
  });

  it('stays on the page the user went to when a Forge duel entry left on the way answers later', async () => {
    const { page, driver } = await player(ann);
    const annId = services.accounts.find((a) => a.user.username === 'ann')!.user.id;
    services.drafts.set(
      'FORGE001',
      bracketDraft('FORGE001', { id: annId, name: 'Ann' }, 'forge', Date.now()) as DraftSession,
    );
    // The match start is held until the user has gone elsewhere.
    const held = new Promise<Route>((resolve) => void page.route('**/api/cubes/FORGE001/matches/*', resolve));
    await page.evaluate((key) => localStorage.setItem(key, 'FORGE001'), `quillmere.cube.active.${annId}`);
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await openCubePage(page);
    await page.getByRole('button', { name: 'Enter Forge duel' }).click();
    const start = await held;
    expect(start.request().method()).toBe('POST');

    await page.getByRole('button', { name: 'Decks', exact: true }).click();
    const title = page.locator('.morvane-shell__title');
    await driver.waitForText('Decks');
    expect(await title.textContent()).toBe('Decks');
    const answered = page.waitForResponse((r) => r.url().includes('/api/cubes/FORGE001/matches/'));
    await start.fulfill({ json: { gameId: 'forge-late', engine: 'forge' } });
    await answered;
    // Long enough for the page to act on the answer and for a Forge game to ask for its first view.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page.waitForTimeout(1_000);
    expect(await page.locator('nav[aria-label="Quillmere navigation"]').count()).toBe(1);
    expect(await page.locator('.forge-header').count()).toBe(0);
    expect(await title.textContent()).toBe('Decks');
    expect(services.requests.filter((r) => r.path.startsWith('/games/forge-late'))).toEqual([]);
    await page.screenshot({ path: screenshotPath('cube-entry-left-for-decks') });
  });

  it('plays a Forge match of the bracket in the Forge client over the page, and goes back to the bracket', async () => {
    // The Forge path answers from a script; everything else goes on to the fake services.
    const script: ForgeStep[] = [];
    const engine: ForgeEngineStub = await startForgeEngineStub(services.base, script);
    const forgeServer = await serveOnlineApp(build.dir, engine.base);
    try {
      const { page, driver } = await player(ann, forgeServer.url);
      await page.setViewportSize({ width: 1280, height: 800 });
      const annId = services.accounts.find((a) => a.user.username === 'ann')!.user.id;
      script.push({ view: { status: 'starting' } }, { view: { status: 'finished', winner: annId } });
      services.drafts.set(
        'FORGE003',
        bracketDraft('FORGE003', { id: annId, name: 'Ann' }, 'forge', Date.now()) as DraftSession,
      );
      await page.route('**/api/cubes/FORGE003/matches/*', (route) =>
        route.fulfill({ json: { gameId: 'cube-forge-1', engine: 'forge' } }),
      );
      await page.evaluate((key) => localStorage.setItem(key, 'FORGE003'), `quillmere.cube.active.${annId}`);
      await page.getByRole('button', { name: 'Home', exact: true }).click();
      await openCubePage(page);
      await page.getByRole('button', { name: 'Enter Forge duel' }).click();

      // The client's cube mode: its kicker, the duel's title and the way back to the bracket.
      await driver.waitForText('Vintage Cube · Forge');
      expect(await page.getByRole('heading', { name: 'Bracket Night · Cube duel' }).count()).toBe(1);
      expect(await page.getByRole('button', { name: 'Back to bracket' }).count()).toBe(1);
      expect(await page.getByText('Back to home').count()).toBe(0);
      expect(await page.getByText(/Forge Commander/).count()).toBe(0);
      // Not a running game of the root: nothing is kept to resume it from Home.
      expect(await page.evaluate((key) => localStorage.getItem(key), `quillmere.active-game.${annId}`)).toBeNull();

      engine.advance();
      await page
        .getByText(/^Preparing decks and opening hands/)
        .first()
        .waitFor();
      engine.advance();
      await page.getByRole('heading', { name: 'Ann wins' }).waitFor();
      await driver.waitForText('Forge recorded the result in the bracket.');
      expect(await seriousViolations(page)).toEqual([]);
      await page.screenshot({ path: screenshotPath('cube-forge-finished') });

      await page.getByRole('button', { name: 'Back to bracket' }).click();
      await page.getByRole('heading', { name: 'Tournament bracket' }).waitFor();
      expect(await page.locator('.forge-table').count()).toBe(0);
      expect(await page.locator('.morvane-shell__title').textContent()).toBe('Vintage Cube');
      expect(engine.reads()).toBeGreaterThan(0);
    } finally {
      await forgeServer.stop();
      await engine.stop();
    }
  });

  it('opens nothing when a Forge entry left by the draft menu answers after the draft is opened again', async () => {
    const { page, driver } = await player(ann);
    const annId = services.accounts.find((a) => a.user.username === 'ann')!.user.id;
    services.drafts.set(
      'FORGE002',
      bracketDraft('FORGE002', { id: annId, name: 'Ann' }, 'forge', Date.now()) as DraftSession,
    );
    const held = new Promise<Route>((resolve) => void page.route('**/api/cubes/FORGE002/matches/*', resolve));
    await page.evaluate((key) => localStorage.setItem(key, 'FORGE002'), `quillmere.cube.active.${annId}`);
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await openCubePage(page);
    await page.getByRole('button', { name: 'Enter Forge duel' }).click();
    const start = await held;

    await driver.click('Draft menu');
    await driver.waitForText('Create a draft');
    await page.getByRole('button', { name: /^Bracket Night/ }).click();
    const enter = page.getByRole('button', { name: 'Enter Forge duel' });
    await enter.waitFor();
    const answered = page.waitForResponse((r) => r.url().includes('/api/cubes/FORGE002/matches/'));
    await start.fulfill({ json: { gameId: 'forge-left', engine: 'forge' } });
    await answered;
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page.waitForTimeout(1_000);
    expect(await page.locator('.forge-header').count()).toBe(0);
    expect(services.requests.filter((r) => r.path.startsWith('/games/forge-left'))).toEqual([]);
    expect(await enter.isEnabled()).toBe(true);
  });

  it('shows the menu on the next visit when a draft created on the way out answers after the user left', async () => {
    const { page, driver } = await player(ann);
    const annId = services.accounts.find((a) => a.user.username === 'ann')!.user.id;
    const held = new Promise<Route>(
      (resolve) =>
        void page.route('**/api/cubes', (route) =>
          route.request().method() === 'POST' ? resolve(route) : route.continue(),
        ),
    );
    await page.getByLabel('Lobby name', { exact: true }).fill('Late Night');
    await driver.click('Create Vintage Cube lobby');
    const create = await held;
    await page.getByRole('button', { name: 'Decks', exact: true }).click();
    await driver.waitForText('Decks');
    const answered = page.waitForResponse((r) => r.url().endsWith('/api/cubes') && r.request().method() === 'POST');
    await create.continue();
    await answered;
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    expect(await page.evaluate((key) => localStorage.getItem(key), `quillmere.cube.active.${annId}`)).toBeNull();

    // The services keep the user in the draft: it is listed, and nothing opens it unasked.
    await openCubePage(page);
    await page.getByRole('button', { name: /^Late Night/ }).waitFor();
    expect(await page.getByRole('heading', { name: 'Create a draft' }).count()).toBe(1);
    expect(await page.getByText('Gather your table').count()).toBe(0);
  });

  it('takes two quick actions of a duel to the shared history before "Back to bracket" shows the bracket', async () => {
    const { page, driver } = await player(ann);
    const annId = services.accounts.find((a) => a.user.username === 'ann')!.user.id;
    services.drafts.set(
      'DUEL0001',
      bracketDraft('DUEL0001', { id: annId, name: 'Ann' }, 'tabletop', Date.now()) as DraftSession,
    );
    await page.evaluate((key) => localStorage.setItem(key, 'DUEL0001'), `quillmere.cube.active.${annId}`);
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await openCubePage(page);
    await page.getByRole('button', { name: 'Enter / resume duel' }).click();
    const table = page.getByRole('main', { name: 'Cube tabletop' });
    await table.waitFor();
    await page.locator('.game-sync-notice').waitFor({ state: 'detached' });

    // The first action's answer is slow, so the second is still queued behind it when the player goes.
    const game = 'DUEL0001-r1-m0';
    const held = services.hold(`POST /games/${game}/actions`);
    const loseLife = page.getByRole('button', { name: 'Lose one life' });
    await loseLife.click();
    await loseLife.click();
    await held.arrived;
    await page.getByRole('button', { name: 'Back to bracket' }).click();
    await page
      .getByRole('status')
      .filter({ hasText: 'Waiting for your last actions to reach the table before leaving…' })
      .waitFor();
    expect(await table.count()).toBe(1);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: screenshotPath('duel-leaving-waits') });

    held.release();
    await page.getByRole('button', { name: 'Enter / resume duel' }).waitFor();
    expect(await table.count()).toBe(0);
    const sends = services.requests.filter((r) => r.method === 'POST' && r.path === `/games/${game}/actions`);
    expect(sends).toHaveLength(2);
    const history = await fetch(`${services.base}/games/${game}/actions?after=0`, {
      headers: { authorization: String(sends[0].headers.authorization) },
    });
    const entries = (await history.json()) as { sequence: number; action: { type: string; delta: number } }[];
    expect(entries.map((e) => [e.sequence, e.action.type, e.action.delta])).toEqual([
      [1, 'CHANGE_LIFE', -1],
      [2, 'CHANGE_LIFE', -1],
    ]);
    await driver.waitForText('Tournament bracket');
  });

  it('tells of a stored working deck it cannot read and keeps it until the user changes the deck', async () => {
    const { page, driver } = await player(ann);
    const annId = services.accounts.find((a) => a.user.username === 'ann')!.user.id;
    const draft = bracketDraft('BUILD001', { id: annId, name: 'Ann' }, 'tabletop', Date.now());
    draft.phase = 'building' as never;
    draft.matches = [];
    draft.players = draft.players.map((seat) => (seat.bot ? seat : { ...seat, deck: [], ready: false }));
    services.drafts.set('BUILD001', draft as DraftSession);
    const deckKey = `quillmere.cube.active.${annId}.deck.BUILD001`;
    const damaged = '["Lightning Bolt", "Counters';
    await page.evaluate(
      ([active, key, text]) => {
        localStorage.setItem(active, 'BUILD001');
        localStorage.setItem(key, text);
      },
      [`quillmere.cube.active.${annId}`, deckKey, damaged],
    );
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await openCubePage(page);
    await driver.waitForText('Local deck draft could not be read. It is kept until your next change here replaces it.');
    const stored = () => page.evaluate((key) => localStorage.getItem(key), deckKey);
    expect(await stored()).toBe(damaged);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: screenshotPath('cube-builder-unreadable-deck') });

    await page.getByRole('button', { name: 'Add Lightning Bolt' }).click();
    await page.waitForFunction((key) => localStorage.getItem(key)?.startsWith('["Lightning Bolt"]'), deckKey);
    expect(await page.getByRole('alert').count()).toBe(0);
  });
});
