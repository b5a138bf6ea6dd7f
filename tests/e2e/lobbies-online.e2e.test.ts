// Two players in one lobby of the online build, each in a browser context of its own, against the
// fake services: join by code, chat, settings and a start that both see.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import { seriousViolations } from './accessibility';
import { ann, dismissCatalogOffer, playwrightDriver, register, waitForSignIn, type Account } from './journeys';
import { button, chooseDeckAndReady, EXPORTED_LIST, importDeck, nav, seatLines } from './lobbyJourneys';
import { buildOnlineApp, serveOnlineApp, type OnlineServer } from './onlineBuild';
import { screenshotAtBothSizes } from './screens';
import { launchChromium, type BrowserSession } from './support';

const bob: Account = { email: 'bob@example.com', username: 'bob', displayName: 'Bob Stone', password: 'password2' };
const cara: Account = { email: 'cara@example.com', username: 'cara', displayName: 'Cara Wren', password: 'password3' };
const dana: Account = { email: 'dana@example.com', username: 'dana', displayName: 'Dana Hart', password: 'password4' };
const eli: Account = { email: 'eli@example.com', username: 'eli', displayName: 'Eli Moss', password: 'password5' };
const dee: Account = { email: 'dee@example.com', username: 'dee', displayName: 'Dee Marsh', password: 'password6' };
const fay: Account = { email: 'fay@example.com', username: 'fay', displayName: 'Fay Ford', password: 'password7' };
const isLeave = (body: unknown) => (body as { action?: unknown } | undefined)?.action === 'leave';
// Two polls of the room (800 ms each) and the time their requests take.
const TWO_POLLS_MS = 2_000;

describe('an online lobby with two players', () => {
  let build: ReturnType<typeof buildOnlineApp>;
  let services: FakeServices;
  let server: OnlineServer;
  let chromium: BrowserSession;
  const contexts: BrowserContext[] = [];
  const errors: string[] = [];

  beforeAll(async () => {
    build = buildOnlineApp('/api');
    chromium = await launchChromium();
    services = await startFakeServices();
    server = await serveOnlineApp(build.dir, services.base);
  });
  afterAll(async () => {
    await server?.stop();
    await services?.close();
    await chromium?.close();
    build?.remove();
  });
  afterEach(async () => {
    expect(errors).toEqual([]);
    for (const context of contexts.splice(0)) await context.close();
  });

  async function signedIn(account: Account): Promise<Page> {
    const context = await chromium.browser.newContext({
      viewport: { width: 1600, height: 1000 },
      reducedMotion: 'reduce',
    });
    contexts.push(context);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await context.newPage();
    page.on('pageerror', (error) => errors.push(`${account.username}: ${error.message}`));
    await page.goto(server.url);
    await waitForSignIn(playwrightDriver(page));
    await dismissCatalogOffer(page);
    await register(playwrightDriver(page), account);
    return page;
  }

  async function player(account: Account): Promise<Page> {
    const page = await signedIn(account);
    await importDeck(page, `${account.displayName} deck`, "Atraxa, Praetors' Voice", EXPORTED_LIST);
    return page;
  }

  it('joins by a lower-case code, chats, changes settings and starts for both', async () => {
    const host = await player(ann);
    const guest = await player(bob);

    // The services run Forge: the rules-engine row is offered; this lobby plays on the tabletop.
    await nav(host, 'Lobbies');
    await button(host, 'Create Lobby').click();
    await host.getByLabel('Rules engine').waitFor();
    expect(await host.getByLabel('Max players').isDisabled()).toBe(true);
    expect(await seriousViolations(host)).toEqual([]);
    expect(await screenshotAtBothSizes(host, 'create-lobby-forge')).toEqual([]);
    await host.setViewportSize({ width: 1600, height: 1000 });
    await host.getByLabel('Rules engine').selectOption('tabletop');
    await host.getByText('Resolve effects manually. Confirmed results can still award account XP.').waitFor();
    await host.getByLabel('Privacy').selectOption('public');
    await host.locator('form button[type="submit"]', { hasText: 'Create Lobby' }).click();
    await host.getByRole('heading', { name: 'Commander Night', level: 1 }).waitFor();
    const code = (await host.locator('.lobby-summary__code strong').textContent())!;
    expect(code).toMatch(/^[A-Z0-9]{6}$/);
    await button(host, 'Copy lobby code').click();
    await host.getByText('Lobby code copied').waitFor();
    expect(await host.evaluate(() => navigator.clipboard.readText())).toBe(code);

    // A public lobby is listed in the other player's browser.
    await nav(guest, 'Lobbies');
    const card = guest.locator('.lobby-card', { hasText: 'Commander Night' });
    await card.waitFor();
    expect((await card.textContent())?.replace(/\s+/g, ' ')).toContain('Commander · Bracket 3');
    expect(await card.textContent()).toContain('1 / 4 players');
    expect(await seriousViolations(guest)).toEqual([]);
    expect(await screenshotAtBothSizes(guest, 'lobby-browser-list')).toEqual([]);
    await guest.setViewportSize({ width: 1600, height: 1000 });
    await guest.getByLabel('Private lobby code').pressSequentially(code.toLowerCase());
    await button(guest, 'Join by code').click();
    await guest.getByRole('heading', { name: 'Commander Night', level: 1 }).waitFor();
    expect(services.requests.some((r) => r.path === `/lobbies/code/${code}`)).toBe(true);
    await host.getByText('Bob Stone', { exact: true }).waitFor({ timeout: TWO_POLLS_MS });

    await guest.getByRole('textbox', { name: 'Lobby message' }).fill('Hello from Bob');
    await button(guest, 'Send lobby message').click();
    await host.getByText('Hello from Bob').waitFor({ timeout: TWO_POLLS_MS });

    await button(host, 'Lobby Settings').click();
    await host.getByLabel('Bracket').selectOption('4');
    await guest.getByText('Bracket 4 · 2 / 4 players').waitFor({ timeout: TWO_POLLS_MS });
    const name = host.getByLabel('Lobby name', { exact: true });
    await name.fill('Friday Four');
    await name.blur();
    await guest.getByRole('heading', { name: 'Friday Four', level: 1 }).waitFor({ timeout: TWO_POLLS_MS });
    const nameChanges = services.requests.filter(
      (r) =>
        (r.body as { action?: string })?.action === 'settings' && 'name' in ((r.body as { patch: object }).patch ?? {}),
    );
    expect(nameChanges.map((r) => (r.body as { patch: unknown }).patch)).toEqual([{ name: 'Friday Four' }]);

    await button(host, 'Add dev player').first().click();
    await button(host, 'Add dev player').first().click();
    await chooseDeckAndReady(guest, "Bob Stone deck — Atraxa, Praetors' Voice");
    await chooseDeckAndReady(host, "Ann Lee deck — Atraxa, Praetors' Voice");
    await host.waitForFunction(
      () => !(document.querySelector('.lobby-controls .qm-button--primary') as HTMLButtonElement).disabled,
    );
    await guest.waitForFunction(() => document.querySelectorAll('.lobby-seat.is-ready').length === 4, undefined, {
      timeout: TWO_POLLS_MS,
    });
    expect(await seatLines(guest)).toEqual([
      'Ann Lee Host: ready',
      'Bob Stone: ready',
      'Orin DEV: ready',
      'Nia DEV: ready',
    ]);
    expect(await guest.locator('.lobby-controls .qm-button--primary').isDisabled()).toBe(true);
    expect(await seriousViolations(guest)).toEqual([]);
    expect(await screenshotAtBothSizes(guest, 'lobby-room-guest')).toEqual([]);

    await button(host, 'Start Game').click();
    // Both open the same four-seat table: the same players, each client's own seat its own.
    const seatsOf = async (page: Page) => {
      await page.getByRole('main', { name: 'Commander tabletop' }).waitFor({ timeout: 10_000 });
      return (await page.locator('.player-hud__name').allTextContents()).sort();
    };
    const [hostSeats, guestSeats] = await Promise.all([seatsOf(host), seatsOf(guest)]);
    expect(hostSeats).toHaveLength(4);
    expect(guestSeats).toEqual(hostSeats);
    expect(hostSeats).toContain('Ann Lee');
    expect(services.requests.filter((r) => (r.body as { action?: string })?.action === 'start')).toHaveLength(1);
  });

  it('opens the room of a lobby whose create answered after the user went to another page', async () => {
    const page = await signedIn(cara);
    await nav(page, 'Lobbies');
    await button(page, 'Create Lobby').click();
    await page.getByLabel('Rules engine').waitFor();
    const create = services.hold('POST /lobbies');
    await page.locator('form button[type="submit"]', { hasText: 'Create Lobby' }).click();
    await create.arrived;
    const caraId = services.accounts.find((a) => a.user.username === cara.username)!.user.id;
    const made = [...services.lobbies.values()].find((lobby) => lobby.hostId === caraId);
    expect(made?.name).toBe('Commander Night');
    await button(page, 'Creating…').waitFor();

    await nav(page, 'Decks');
    create.release();
    // The user asked for the lobby: its room opens, and the lobby keeps its host.
    await page.getByRole('heading', { name: 'Commander Night', level: 1 }).waitFor();
    expect(services.requests.some((r) => r.path === `/lobbies/${made!.id}/actions` && isLeave(r.body))).toBe(false);
    expect(services.lobbies.get(made!.id)?.hostId).toBe(caraId);
  });

  it("closes a kicked player's room with its notice, and the host's start opens no table for them", async () => {
    const host = await player(dana);
    const guest = await signedIn(eli);
    await nav(host, 'Lobbies');
    await button(host, 'Create Lobby').click();
    await host.getByLabel('Rules engine').selectOption('tabletop');
    await host.getByLabel('Lobby name', { exact: true }).fill('Kick Night');
    await host.locator('form button[type="submit"]', { hasText: 'Create Lobby' }).click();
    await host.getByRole('heading', { name: 'Kick Night', level: 1 }).waitFor();
    const code = (await host.locator('.lobby-summary__code strong').textContent())!;
    await guest.getByLabel('Private lobby code').pressSequentially(code);
    await button(guest, 'Join').click();
    await guest.getByRole('heading', { name: 'Kick Night', level: 1 }).waitFor();
    await host.getByText('Eli Moss', { exact: true }).waitFor({ timeout: TWO_POLLS_MS });
    const lobbyId = [...services.lobbies.values()].find((lobby) => lobby.code === code)!.id;

    // The guest's reads fail while the host removes them and starts: the room says so, and keeps
    // the seats as last read.
    const reads = (url: URL) => url.pathname === `/api/lobbies/${lobbyId}`;
    await guest.route(reads, (route) => route.abort());
    await button(host, 'Kick Eli Moss').click();
    await host.getByText('Eli Moss', { exact: true }).waitFor({ state: 'detached', timeout: TWO_POLLS_MS });
    for (let i = 0; i < 3; i += 1) await button(host, 'Add dev player').first().click();
    await chooseDeckAndReady(host, "Dana Hart deck — Atraxa, Praetors' Voice");
    await button(host, 'Start Game').click();
    await host.getByRole('main', { name: 'Commander tabletop' }).waitFor({ timeout: 10_000 });
    await guest.getByText('The lobby is not answering. Still trying…').waitFor({ timeout: 10_000 });
    expect(await guest.getByText('Eli Moss', { exact: true }).count()).toBe(1);

    // The first read that answers holds the started lobby without the guest's seat.
    await guest.unroute(reads);
    await guest.getByText('You were removed from the lobby.').waitFor({ timeout: TWO_POLLS_MS });
    expect(await guest.locator('.lobby-room').count()).toBe(0);
    expect(await guest.locator('.morvane-shell__title').textContent()).toBe('Play');
    await guest.waitForTimeout(TWO_POLLS_MS);
    expect(await guest.getByRole('main', { name: 'Commander tabletop' }).count()).toBe(0);
    expect(services.lobbies.get(lobbyId)?.players.some((seat) => seat.displayName === 'Eli Moss')).toBe(false);
  });

  it('keeps the listed lobbies when its polls fail and says so beside them, until a poll answers', async () => {
    const host = await signedIn(dee);
    await nav(host, 'Lobbies');
    await button(host, 'Create Lobby').click();
    await host.getByLabel('Lobby name', { exact: true }).fill('Stale Night');
    await host.getByLabel('Privacy').selectOption('public');
    await host.locator('form button[type="submit"]', { hasText: 'Create Lobby' }).click();
    await host.getByRole('heading', { name: 'Stale Night', level: 1 }).waitFor();

    const browser = await signedIn(fay);
    await nav(browser, 'Lobbies');
    const card = browser.locator('.lobby-card', { hasText: 'Stale Night' });
    await card.waitFor();
    const stale = browser.getByRole('status').filter({ hasText: 'This list could not be refreshed.' });
    expect(await stale.count()).toBe(0);

    // Every poll of the list fails from now on (a poll every two seconds).
    const LIST = /\/api\/lobbies$/;
    let failed = 0;
    await browser.route(LIST, (route) => {
      failed += 1;
      return route.abort();
    });
    await stale.waitFor({ timeout: 5_000 });
    // Still said after several failed polls, not only after the first.
    await expect.poll(() => failed, { timeout: 10_000 }).toBeGreaterThanOrEqual(4);
    expect(await stale.isVisible()).toBe(true);
    expect(await card.isVisible()).toBe(true);
    expect(await button(browser, 'Join Lobby').first().isEnabled()).toBe(true);
    // Said below the rows, so that no row moves under the pointer when it comes.
    const [cardBox, staleBox] = [await card.boundingBox(), await stale.boundingBox()];
    expect(staleBox!.y).toBeGreaterThanOrEqual(cardBox!.y + cardBox!.height);
    expect(await seriousViolations(browser)).toEqual([]);
    expect(await screenshotAtBothSizes(browser, 'lobby-browser-stale')).toEqual([]);
    await browser.setViewportSize({ width: 1600, height: 1000 });

    await browser.unroute(LIST);
    await stale.waitFor({ state: 'detached', timeout: 5_000 });
    expect(await card.isVisible()).toBe(true);
  });
});
