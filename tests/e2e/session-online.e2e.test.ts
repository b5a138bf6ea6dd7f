// Answers that arrive after the screen that asked for them has changed, in the online build
// against the fake services: a profile save and a join that Logout waits for, a running game
// resumed at sign-in, and a lobby that starts while its deck editor holds unsaved edits.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import {
  accountLine,
  ann,
  dismissCatalogOffer,
  playwrightDriver,
  register,
  submitLogin,
  waitForSignIn,
  type Account,
  type JourneyDriver,
} from './journeys';
import { button, chooseDeckAndReady, EXPORTED_LIST, importDeck, nav } from './lobbyJourneys';
import { buildOnlineApp, serveOnlineApp, type OnlineServer } from './onlineBuild';
import { screenshotPath } from './screens';
import { launchChromium, type BrowserSession } from './support';

const bob: Account = { email: 'bob@example.com', username: 'bob', displayName: 'Bob Stone', password: 'password2' };

describe('answers that arrive after their screen changed', () => {
  let build: ReturnType<typeof buildOnlineApp>;
  let services: FakeServices;
  let server: OnlineServer;
  let chromium: BrowserSession;
  let context: BrowserContext;
  let page: Page;
  let driver: JourneyDriver;
  const errors: string[] = [];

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
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    page = await context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    driver = playwrightDriver(page);
    await page.goto(server.url);
    await dismissCatalogOffer(page);
    await waitForSignIn(driver);
  });
  afterEach(async () => {
    expect(errors.splice(0)).toEqual([]);
    await context.close();
    await server.stop();
    await services.close();
  });

  const stored = (key: string) => page.evaluate((k) => localStorage.getItem(k), key);
  /** The page has read a held answer: its body is in and a frame has been drawn since. */
  async function answered(path: string, release: () => void) {
    const response = page.waitForResponse((r) => new URL(r.url()).pathname === `/api${path}`);
    release();
    await (await response).finished();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  /** Ann signed in, on her profile with a new bio whose save the services hold. */
  async function slowProfileSave() {
    await register(driver, ann);
    await driver.click('Open your profile');
    await page.getByLabel('Bio', { exact: true }).fill('Saved while signing out');
    const save = services.hold('POST /profile');
    await driver.click('Save profile');
    await save.arrived;
    return save;
  }

  /** Calls the services as another player would, with that player's token. */
  const asPlayer =
    (token: string) =>
    async (path: string, body: unknown): Promise<Record<string, unknown>> => {
      const answer = await fetch(`${services.base}${path}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        body: JSON.stringify(body),
      });
      return (await answer.json()) as Record<string, unknown>;
    };

  const signInNotice = () => page.locator('.quil-auth__notice').textContent();

  it('waits at Logout for a slow profile save, then tells it on the sign-in screen', async () => {
    const save = await slowProfileSave();
    await driver.click('Logout');
    const logout = page.getByRole('button', { name: 'Signing out…', exact: true });
    await logout.waitFor();
    expect(await logout.isDisabled()).toBe(true);
    expect(await page.locator('.quil-auth').count()).toBe(0);

    await answered('/profile', save.release);
    await waitForSignIn(driver);
    expect(await signInNotice()).toBe('Profile saved');
    expect(services.accounts[0].user.bio).toBe('Saved while signing out');
    expect(await stored('quillmere.session.v1')).toBeNull();
    expect(await stored('quillmere.remote-token.v1')).toBeNull();
    await page.screenshot({ path: screenshotPath('sign-in-after-waited-logout-1600x1000') });
  });

  it('leaves nobody seated untold when Logout meets a slow join, and touches no other account’s lobby', async () => {
    // Bob hosts a public lobby; Ann joins it by code from Home, and the services hold the answer.
    const bobSignUp = await fetch(`${services.base}/register`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(bob),
    }).then((r) => r.json() as Promise<{ token: string; user: { id: string } }>);
    const lobby = (await asPlayer(bobSignUp.token)('/lobbies', {
      name: 'Friday Four',
      format: 'Commander',
      privacy: 'public',
      maxPlayers: 4,
      spectatorsAllowed: true,
      startingLife: 40,
      password: '',
      description: '',
      bracket: 3,
      engine: 'tabletop',
    })) as { id: string; code: string };
    await register(driver, ann);
    const annId = services.accounts[1].user.id;
    const join = services.hold(`POST /lobbies/${lobby.id}/actions`);
    await page.getByLabel('Private lobby code').fill(lobby.code);
    await page.getByRole('form', { name: 'Quick join' }).getByRole('button').click();
    await join.arrived;
    expect(await page.getByRole('button', { name: 'Joining…' }).isDisabled()).toBe(true);

    await driver.click('Open your profile');
    await driver.click('Logout');
    await page.getByRole('button', { name: 'Signing out…', exact: true }).waitFor();
    const beforeAnswer = services.requests.length;
    await answered(`/lobbies/${lobby.id}/actions`, join.release);
    await waitForSignIn(driver);
    expect(await signInNotice()).toBe(
      `You are still seated in "Friday Four". To leave it, join it from Home with the code ${lobby.code} and choose Leave Lobby.`,
    );
    expect(await page.locator('.lobby-room').count()).toBe(0);

    // Bob signs in on the same device: his lobby stands with both seats, and no leave was sent.
    await submitLogin(driver, bob.email, bob.password);
    await page.getByRole('navigation', { name: 'Quillmere navigation' }).waitFor();
    expect(await accountLine(driver)).toBe('@bob · Level 1');
    const held = services.lobbies.get(lobby.id)!;
    expect(held.hostId).toBe(bobSignUp.user.id);
    expect(held.players.map((seat) => seat.userId)).toEqual([bobSignUp.user.id, annId]);
    const lobbyPosts = services.requests
      .slice(beforeAnswer)
      .filter((r) => r.method === 'POST' && r.path.startsWith('/lobbies'));
    expect(lobbyPosts).toEqual([]);
  });

  it('resumes the stored four-seat game of the player who signs in', async () => {
    const signUp = await fetch(`${services.base}/register`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(ann),
    }).then((r) => r.json() as Promise<{ user: { id: string } }>);
    const seat = (id: string, name: string) => ({
      id,
      name,
      avatar: name.slice(0, 2).toUpperCase(),
      commander: "Atraxa, Praetors' Voice",
      cards: [{ name: 'Forest', quantity: 99 }],
      local: id === signUp.user.id,
    });
    const game = {
      players: [seat(signUp.user.id, 'Ann Lee'), seat('user-bo', 'Bo'), seat('user-cy', 'Cy'), seat('user-di', 'Di')],
      startingLife: 40,
      lobbyName: 'Friday Four',
      gameId: 'lobby-friday',
      seed: 7,
      engine: 'tabletop',
      leagueEligible: false,
    };
    const key = `quillmere.active-game.${signUp.user.id}`;
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [key, JSON.stringify(game)]);

    await submitLogin(driver, ann.email, ann.password);
    await page.getByRole('main', { name: 'Commander tabletop' }).waitFor();
    await page.locator('.game-sync-notice').waitFor({ state: 'detached' });
    expect(await page.getByRole('navigation', { name: 'Quillmere navigation' }).count()).toBe(0);
    for (const name of ['Bo', 'Cy', 'Di']) await page.getByRole('region', { name: `${name} battlefield` }).waitFor();
    expect(services.requests.some((r) => r.path.startsWith('/games/lobby-friday/actions'))).toBe(true);
    expect(JSON.parse((await stored(key))!)).toEqual(game);
  });

  it('reads on the table that the edits the lobby started under were saved to the deck', async () => {
    // Bob hosts a Commander lobby with two development players and his deck Ready.
    const signUp = await fetch(`${services.base}/register`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(bob),
    }).then((r) => r.json() as Promise<{ token: string; user: { id: string } }>);
    const host = asPlayer(signUp.token);
    const lobby = (await host('/lobbies', {
      name: 'Friday Four',
      format: 'Commander',
      privacy: 'private',
      maxPlayers: 4,
      spectatorsAllowed: true,
      startingLife: 40,
      password: '',
      description: '',
      bracket: 3,
      engine: 'tabletop',
    })) as { id: string; code: string };
    const act = (action: string, fields: Record<string, unknown> = {}) =>
      host(`/lobbies/${lobby.id}/actions`, { action, ...fields });
    await act('add-bot');
    await act('add-bot');
    const bobDeck = {
      id: 'deck-bob',
      name: 'Bob deck',
      commander: 'Krenko, Mob Boss',
      cards: [{ name: 'Mountain', quantity: 99 }],
    };
    await act('deck', { userId: signUp.user.id, deck: bobDeck });
    await act('ready', { userId: signUp.user.id, ready: true });

    // Ann joins by code with her deck and sets Ready; then the services object to her deck.
    await register(driver, ann);
    await importDeck(page, 'Ann deck', "Atraxa, Praetors' Voice", EXPORTED_LIST);
    await nav(page, 'Lobbies');
    await page.getByLabel('Private lobby code').pressSequentially(lobby.code);
    await button(page, 'Join by code').click();
    await page.getByRole('heading', { name: 'Friday Four', level: 1 }).waitFor();
    await chooseDeckAndReady(page, "Ann deck — Atraxa, Praetors' Voice");
    const annId = services.accounts[1].user.id;
    const annSeat = () => services.lobbies.get(lobby.id)!.players.find((seat) => seat.userId === annId)!;
    annSeat().deckIssue = 'Sol Ring is banned.';
    await button(page, 'Edit rejected deck').click();
    await page.getByRole('region', { name: 'Edit deck in lobby' }).waitFor();
    await button(page, 'Remove Sol Ring').click();
    const seatAtStart = structuredClone(annSeat());

    // The page's own clock from here on, moved on by the test: the notice's time passes without waiting for it.
    await page.clock.install();
    await act('start', { hostId: signUp.user.id });
    const started = services.requests.length;
    await page.getByRole('main', { name: 'Commander tabletop' }).waitFor({ timeout: 10_000 });
    // Over the game log, above the chat field: where it covers no control of the table.
    const notice = page
      .getByRole('region', { name: 'Game log & chat' })
      .getByRole('status')
      .getByText('Your changes to Ann deck were saved to the deck. This game plays the deck as the lobby held it.', {
        exact: true,
      });
    await notice.waitFor();
    // A long notice is there long enough to be read: still there 4 s after the table opened.
    await page.clock.fastForward(4_000);
    expect(await notice.isVisible()).toBe(true);
    await page.screenshot({ path: screenshotPath('table-start-notice-1600x1000') });
    expect(await page.getByRole('region', { name: 'Edit deck in lobby' }).count()).toBe(0);
    // The game plays the 99 cards the lobby held, not the 98 the edit left in the deck.
    expect(await page.locator('button[title^="Library — drag"] .zone-pile__count').textContent()).toBe('99');

    // The deck on this device took the edit; the started lobby kept Ann's seat as it started.
    const decks = JSON.parse((await stored('quillmere.platform.v1'))!).decks as { cards: { name: string }[] }[];
    expect(decks[0].cards.map((entry) => entry.name)).not.toContain('Sol Ring');
    expect(annSeat()).toEqual(seatAtStart);
    expect(annSeat().cards?.map((entry) => entry.name)).toContain('Sol Ring');
    const sentSince = services.requests
      .slice(started)
      .filter((r) => r.method === 'POST' && r.path.startsWith('/lobbies'));
    expect(sentSince).toEqual([]);
  });
});
