// A running Forge game in the online build: a scripted engine plays a short match through the
// client, and the other screens of the match client are checked for layout and accessibility.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import { seriousViolations } from './accessibility';
import { startForgeEngineStub, type ForgeEngineStub, type ForgeStep } from './forgeEngineStub';
import { ann, playwrightDriver, register } from './journeys';
import { buildOnlineApp, serveOnlineApp, type OnlineServer } from './onlineBuild';
import { brokenImages, manaBadgeNames, screenshotAtBothSizes, WINDOW_SIZES } from './screens';
import { launchChromium, type BrowserSession } from './support';
import { NOT_ANSWERING_MS } from '../../web/forge/forgeClient';
import { NOT_ANSWERING_TEXT } from '../../web/forge/screenTexts';

const card = (id: string, name: string, extra: Record<string, unknown> = {}) => ({
  id,
  name,
  tapped: false,
  counters: {},
  chosenColors: [],
  protection: [],
  ...extra,
});
const seat = (id: string, forgeId: string, battlefield: unknown[], extra: Record<string, unknown> = {}) => ({
  id,
  forgeId,
  life: 40,
  counters: {},
  mana: {},
  handCount: 6,
  libraryCount: 92,
  graveyard: [],
  exile: [],
  command: [],
  commanders: [{ id: `${id}-c`, name: "Atraxa, Praetors' Voice", tax: 0 }],
  battlefield,
  commanderDamage: [],
  ...extra,
});

/** The board of the scripted match: a pod of four, or a duel of Ann and Bo. */
function board(me: string, patch: Record<string, unknown>, duel = false) {
  const others = duel
    ? []
    : [
        seat(
          'u-cy',
          '3',
          [card('70', 'Sol Ring'), card('71', 'Island'), card('72', 'Island'), card('73', 'Face down')],
          { life: 31, mana: { U: 1 } },
        ),
        seat('u-di', '4', [], { life: 12, exile: [card('80', 'Dark Ritual')] }),
      ];
  return {
    status: 'playing',
    seat: me,
    pending: false,
    activeSeat: me,
    turn: 3,
    phase: 'MAIN1',
    labels: {},
    instruction: '',
    selection: [],
    players: [
      seat(
        'u-bo',
        '2',
        [
          card('40', 'Serra Angel', { power: 4, toughness: 4 }),
          card('41', 'Plains'),
          card('42', 'Plains', { tapped: true }),
        ],
        {
          graveyard: [card('60', 'Swords to Plowshares')],
          counters: { poison: 2 },
        },
      ),
      seat(
        me,
        '1',
        [
          card('10', 'Grizzly Bears', { power: 2, toughness: 2 }),
          card('11', 'Forest'),
          card('12', 'Llanowar Elves', { power: 1, toughness: 1, counters: { '+1/+1': 1 } }),
          ...(duel ? [card('13', 'Elite Vanguard', { power: 2, toughness: 1 })] : []),
        ],
        {
          mana: { G: 2, C: 1 },
          commanderDamage: [{ commanderId: 'u-bo-c', owner: 'u-bo', name: "Atraxa, Praetors' Voice", damage: 7 }],
        },
      ),
      ...others,
    ],
    hand: [card('20', 'Lightning Bolt'), card('21', 'Mountain'), card('22', 'Giant Growth')],
    stack: [],
    ...patch,
  };
}

function script(me: string): ForgeStep[] {
  return [
    { view: { status: 'starting' } },
    {
      view: board(me, {
        prompt: 'p1',
        type: 'openingHand',
        activeSeat: '',
        turn: 0,
        phase: '',
        instruction: 'Keep or mulligan?',
        choices: ['keep', 'mulligan'],
      }),
      expect: { type: 'decision', prompt: 'p1', action: 'keep' },
    },
    {
      view: board(me, {
        prompt: 'p2',
        type: 'priority',
        choices: ['pass', 'land:21', 'cast:20:0', 'activate:12:0', 'activate:12:1', 'concede'],
        labels: { 'activate:12:0': 'Add {G}', 'activate:12:1': 'Pump u-bo’s blocker' },
      }),
      expect: { type: 'decision', prompt: 'p2', action: 'land:21' },
    },
    {
      view: board(me, {
        prompt: 'p3',
        type: 'target',
        instruction: 'Choose a target for Lightning Bolt against u-bo',
        choices: ['target:c:40', 'target:p:2', 'cancel'],
        labels: { 'target:p:2': 'u-bo' },
        stack: [{ id: 's1', source: 'Lightning Bolt', description: 'Lightning Bolt deals 3 damage to any target.' }],
      }),
      expect: { type: 'decision', prompt: 'p3', action: 'target:c:40' },
    },
    {
      view: board(me, {
        prompt: 'p4',
        type: 'attackers',
        phase: 'COMBAT_DECLARE_ATTACKERS',
        instruction: 'Declare attackers',
        choices: ['attack:10:p:2', 'attack:10:c:40', 'confirm'],
        labels: { confirm: 'Confirm attackers' },
      }),
      expect: { type: 'decision', prompt: 'p4', action: 'attack:10:p:2' },
    },
    {
      view: {
        status: 'finished',
        winner: me,
        league: { points: 10, winBonus: 20 },
        leagueProgress: {
          rank: { tier: 'Bronze', remainingGames: 0, nextTier: 'Silver', pointsToNext: 70 },
          points: 130,
        },
      },
    },
  ];
}

/**
 * Card names on untapped tiles that break inside a word, run past the tile's edge, or meet the
 * power and toughness.
 */
function tileNameFaults(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const faults: string[] = [];
    for (const name of document.querySelectorAll<HTMLElement>('.forge-tile:not(.is-tapped) .forge-picture__name')) {
      const box = name.getBoundingClientRect();
      const text = name.firstChild!;
      for (const word of (text.textContent ?? '').matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(text, word.index);
        range.setEnd(text, word.index + word[0].length);
        const lines = [...range.getClientRects()].filter((r) => r.width > 0);
        if (lines.length !== 1) faults.push(`${name.textContent}: "${word[0]}" broken over ${lines.length} lines`);
        else if (lines[0].right > box.right + 0.5) faults.push(`${name.textContent}: "${word[0]}" cut at the edge`);
        else if (lines[0].bottom > box.bottom + 0.5)
          faults.push(`${name.textContent}: "${word[0]}" below the name's room`);
      }
      const figures = name.closest('.forge-tile__card')!.querySelector('.forge-tile__stats')!.getBoundingClientRect();
      if (figures.height > 0 && box.bottom > figures.top)
        faults.push(
          `${name.textContent}: runs into the figures (${box.bottom} > ${figures.top}, ${figures.width}x${figures.height})`,
        );
    }
    return faults;
  });
}

describe('Forge match client in the online build', () => {
  let build: ReturnType<typeof buildOnlineApp>;
  let chromium: BrowserSession;
  let services: FakeServices;
  let engine: ForgeEngineStub;
  let server: OnlineServer;
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    build = buildOnlineApp('/api');
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await chromium?.close();
    build?.remove();
  });
  afterEach(async () => {
    await context?.close();
    await server?.stop();
    await engine?.stop();
    await services?.close();
  });

  /** Registers Ann, then reloads with a running Forge game in place, as the root resumes one. */
  async function openForgeGame(steps: (me: string) => ForgeStep[], beforeReload?: () => Promise<void>) {
    services = await startFakeServices();
    const filled: ForgeStep[] = [];
    engine = await startForgeEngineStub(services.base, filled);
    server = await serveOnlineApp(build.dir, engine.base);
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    // Card data and symbols would come from the card service; the tiles show names without it.
    await context.route(/^https:\/\//, (route) => route.fulfill({ status: 404, body: '' }));
    page = await context.newPage();
    await page.goto(server.url);
    await dismissCatalog();
    await register(playwrightDriver(page), ann);
    const userId = services.accounts[0].user.id;
    filled.push(...steps(userId));
    engine.advance();
    const game = {
      players: [
        { id: 'u-bo', name: 'Bo', avatar: 'BO', commander: 'X', cards: [], local: false },
        { id: userId, name: 'Ann', avatar: 'AN', commander: 'X', cards: [], local: true },
        { id: 'u-cy', name: 'Cyrielle Montgomery-Vanderbilt', avatar: 'CY', commander: 'X', cards: [], local: false },
        { id: 'u-di', name: 'Di', avatar: 'DI', commander: 'X', cards: [], local: false },
      ],
      startingLife: 40,
      lobbyName: 'Friday Forge pod',
      gameId: 'game-9',
      seed: 1,
      engine: 'forge',
      leagueEligible: true,
    };
    await page.addInitScript(
      ([key, value]) => {
        if (sessionStorage.getItem('forge-restored') !== null) return;
        sessionStorage.setItem('forge-restored', 'yes');
        localStorage.setItem(key, value);
      },
      [`quillmere.active-game.${userId}`, JSON.stringify(game)],
    );
    await beforeReload?.();
    await page.reload();
    await dismissCatalog();
    return userId;
  }

  async function dismissCatalog() {
    const notNow = page.getByRole('button', { name: 'Not now' }).first();
    await notNow
      .waitFor({ timeout: 10_000 })
      .then(() => notNow.click())
      .catch(() => undefined);
  }

  const shot = async (name: string) => {
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, name)).toEqual([]);
    await page.setViewportSize({ width: 1600, height: 1000 });
  };

  it('plays a short match: one read in flight, the clicked decisions posted, league points at the end', async () => {
    await openForgeGame(script);
    await page.getByText('Preparing decks and opening hands · 64%').waitFor();
    expect(await page.locator('.forge-header__kicker').textContent()).toBe('Forge Commander · League');
    await shot('forge-entrance');

    engine.advance();
    await page.getByRole('button', { name: 'Keep hand' }).waitFor();
    await shot('forge-opening-hand');
    await page.getByRole('button', { name: 'Keep hand' }).click();

    await page.getByRole('button', { name: /^Pass priority/ }).waitFor();
    await page.getByText('Click a marked card to act · Hover or right-click to inspect').waitFor();
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      expect(await tileNameFaults(page), `${size.width} x ${size.height}`).toEqual([]);
    }
    await shot('forge-priority');
    // Several actions on one card open its menu; Escape closes it without posting.
    await page.getByRole('button', { name: /^Choose action for Llanowar Elves/ }).click();
    await page.getByRole('heading', { name: 'Llanowar Elves · Choose action' }).waitFor();
    expect(await page.locator('.forge-card-menu button').allTextContents()).toEqual([
      'Add {G}',
      'Pump u-bo’s blocker',
      'Cancel',
    ]);
    await page.keyboard.press('Escape');
    expect(await page.locator('.forge-card-menu').count()).toBe(0);
    await page.getByRole('button', { name: 'Play land Mountain' }).click();

    await page.getByText('Choose a target for Lightning Bolt against Bo').waitFor();
    await page.getByText('Choose a marked target or use the list.').waitFor();
    await shot('forge-target');
    await page.getByRole('button', { name: /^Target Serra Angel/ }).click();

    await page.getByText('Declare attackers', { exact: true }).first().waitFor();
    await page.getByRole('button', { name: /^Choose a defender for Grizzly Bears/ }).click();
    await page
      .getByText('Choose a marked defender for Grizzly Bears. Press Esc or select it again to go back.')
      .waitFor();
    await shot('forge-attackers');
    await page.getByRole('button', { name: 'Attack Bo with Grizzly Bears, 40 life' }).click();

    await page.getByRole('heading', { name: 'Ann wins' }).waitFor();
    expect(await page.getByText('+30 league points').count()).toBe(1);
    expect(await page.getByText('130 total league points').count()).toBe(1);
    expect(await page.getByText('70 points to Silver.').count()).toBe(1);
    await shot('forge-finished');

    expect(engine.posts).toEqual([
      { type: 'decision', prompt: 'p1', action: 'keep' },
      { type: 'decision', prompt: 'p2', action: 'land:21' },
      { type: 'decision', prompt: 'p3', action: 'target:c:40' },
      { type: 'decision', prompt: 'p4', action: 'attack:10:p:2' },
    ]);
    expect(engine.maxReadsInFlight()).toBe(1);
    // The finished answer ends the polling.
    const reads = engine.reads();
    await page.waitForTimeout(1200);
    expect(engine.reads()).toBeLessThanOrEqual(reads + 1);

    await page.getByRole('button', { name: 'Back to home' }).click();
    await page.locator('nav[aria-label="Quillmere navigation"]').waitFor();
  });

  it('shows the interrupted and error screens, and the closed screen on a 410', async () => {
    await openForgeGame((me) => [
      {
        view: board(
          me,
          {
            prompt: 'q1',
            type: 'priority',
            seat: 'u-bo',
            activeSeat: 'u-bo',
            phase: 'MAIN2',
            choices: [],
            stack: [{ id: 's1', source: 'Counterspell', description: 'Counter target spell.' }],
            combat: [{ attacker: '40', defender: '1', defenderKind: 'player', blockers: ['10'], blocked: true }],
            handReveal: { id: 'h1', owner: 'u-bo', cards: ['Counterspell', 'Brainstorm'] },
          },
          true,
        ),
      },
      { view: { status: 'available' } },
    ]);
    await page.getByText('Waiting for Bo').waitFor();
    await page.getByText('Serra Angel attacks Ann').waitFor();
    // Without the card service the mana symbols are lettered badges, and tiles show names that break
    // only between words, clear of the figures.
    expect(await manaBadgeNames(page, '.forge-mana__symbol')).toEqual(['G 2 green mana', 'C 1 colorless mana']);
    expect(await brokenImages(page)).toEqual([]);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      expect(await tileNameFaults(page), `${size.width} x ${size.height}`).toEqual([]);
    }
    await shot('forge-duel');
    engine.advance();
    await page.getByRole('heading', { name: 'Game interrupted' }).waitFor();
    expect(
      await page.getByText('Return Home to reopen or rejoin the lobby. This game does not award points.').count(),
    ).toBe(1);
    await shot('forge-interrupted');

    engine.close();
    await page.getByText('This table is closed. Tables close after 5 minutes without player activity.').waitFor();
    await shot('forge-closed');
    const reads = engine.reads();
    await page.waitForTimeout(1000);
    expect(engine.reads()).toBe(reads);
  });

  it.each([
    ['answers that the engine is still connecting', () => undefined],
    ['never answers', () => engine.silence()],
  ])(
    'says within the bound that the match service is not answering when it %s, and keeps polling',
    async (_, quiet) => {
      await openForgeGame(
        () => [{ view: { status: 'connecting' } }],
        async () => {
          quiet();
          // The page's own clock, moved on by the test: the bound passes without waiting for it.
          await page.clock.install();
        },
      );
      const sentence = page.getByText('The match service is not answering. Still trying…');
      await page.getByText('Connecting to the match · 24%').waitFor();
      expect(await sentence.count()).toBe(0);
      await page.clock.fastForward(NOT_ANSWERING_MS);
      await sentence.waitFor();
      expect(await page.getByRole('alert').textContent()).toBe('The match service is not answering. Still trying…');
      await shot('forge-not-answering');

      // Polling goes on: another read reaches the services (or waits there, unanswered).
      const tried = () => engine.reads() + engine.unanswered();
      const before = tried();
      await page.clock.fastForward(NOT_ANSWERING_MS + 1_000);
      await expect.poll(tried).toBeGreaterThan(before);
      expect(engine.maxReadsInFlight()).toBeLessThanOrEqual(1);

      await page.getByRole('button', { name: 'Back to home' }).click();
      await page.locator('nav[aria-label="Quillmere navigation"]').waitFor();
    },
  );

  it('says in play that the match service is not answering, and takes it back once it answers again', async () => {
    await openForgeGame(
      (me) => [
        {
          view: board(me, { prompt: 'q1', type: 'priority', seat: 'u-bo', activeSeat: 'u-bo', choices: [] }, true),
        },
      ],
      () => page.clock.install(),
    );
    const waiting = page.getByText('Waiting for Bo');
    const sentence = page.getByText(NOT_ANSWERING_TEXT);
    await waiting.waitFor();
    engine.silence();
    await expect.poll(() => engine.unanswered()).toBeGreaterThan(0);
    expect(await sentence.count()).toBe(0);
    await page.clock.fastForward(NOT_ANSWERING_MS);
    await sentence.waitFor();
    expect(await page.getByRole('alert').textContent()).toBe(NOT_ANSWERING_TEXT);
    // The board stays as it was last read.
    expect(await waiting.count()).toBe(1);
    await shot('forge-not-answering-in-play');

    expect(engine.maxReadsInFlight()).toBeLessThanOrEqual(1);

    // Reads the page gave up on reach the engine through the page's server, which keeps them open:
    // the resume answers those as well, so reads in flight are no longer counted from here.
    engine.resume();
    await sentence.waitFor({ state: 'detached' });
    expect(await waiting.count()).toBe(1);
  });

  it('shows an engine failure with its message', async () => {
    await openForgeGame(() => [{ view: { status: 'error', message: 'Forge lost its <b>deck</b>.' } }]);
    await page.getByText('Forge lost its <b>deck</b>. Return Home to reopen or rejoin the lobby.').waitFor();
    await shot('forge-error');
  });
});
