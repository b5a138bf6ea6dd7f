// The two screens that wait on card look-ups, on a card service that takes every request and never
// answers: entering a cube duel and starting a lobby's table each say what they wait for, keep their
// way back, and open within the look-ups' wait limit, as they do when the service fails at once.
// Written against PageDriver, so Chromium and the real window run the same steps.
import { expect } from 'vitest';
import type { PageDriver } from './pageDriver';
import { PLATFORM_KEY, SESSION_KEY, storedLobby, storedPlatform } from './storedRecords';

export const FETCHING_TEXT = 'Still fetching card data from the card service…';
/** How long a screen may wait for its look-ups in all: their wait limit, and the page's own work. */
export const OPEN_LIMIT_MS = 20_000;

const LOBBY_CODE = 'WAITLB';

/** A signed-in Ann with a cube draft at its bracket and a local lobby of four Ready seats, hers the host's. */
function seededStorage(now: number): Record<string, string> {
  const user = 'user-e2e';
  const deckOf = (names: string[], islands: number) => [...names, ...Array.from({ length: islands }, () => 'Island')];
  const annDeck = deckOf(['Lightning Bolt', 'Counterspell', 'Brainstorm'], 37);
  const botDeck = deckOf(['Swords to Plowshares', 'Mox Pearl'], 38);
  const draftPlayer = (id: string, name: string, bot: boolean, deck: string[]) => ({
    id,
    name,
    avatar: name.slice(0, 2).toUpperCase(),
    bot,
    pool: deck.filter((card) => card !== 'Island'),
    deck,
    ready: true,
  });
  const draft = {
    id: 'WAITDUEL',
    name: 'Wait Night',
    hostId: user,
    size: 2,
    engine: 'tabletop',
    seed: 7,
    phase: 'playing',
    round: 3,
    pick: 15,
    players: [draftPlayer(user, 'Ann', false, annDeck), draftPlayer('bot-1', 'DEV 1', true, botDeck)],
    stock: [],
    packs: [],
    pending: {},
    matches: [{ id: 'WAITDUEL-r1-m0', round: 1, players: [user, 'bot-1'], votes: {}, winnerId: null, seed: 77 }],
    revision: 1,
    championId: null,
    lastActivityAt: now,
  };
  const seat = (userId: string, displayName: string, bot: boolean, extra: Record<string, unknown>) => ({
    id: `seat-${userId}`,
    userId,
    username: displayName.toLowerCase(),
    displayName,
    avatar: displayName.slice(0, 2).toUpperCase(),
    deckId: `deck-${userId}`,
    deckName: `${displayName}'s deck`,
    ready: true,
    host: !bot,
    bot,
    ...extra,
  });
  const bot = (n: number) => seat(`bot-${n}`, `Bot ${n}`, true, { commander: 'Lathril, Blade of the Elves' });
  const lobby = storedLobby(
    {
      id: 'lobby-wait',
      code: LOBBY_CODE,
      name: 'Waiting Table',
      hostId: user,
      privacy: 'private',
      tags: ['Commander'],
      players: [
        seat(user, 'Ann', false, {
          commander: "Atraxa, Praetors' Voice",
          cards: [
            { name: 'Sol Ring', quantity: 1 },
            { name: 'Forest', quantity: 98 },
          ],
        }),
        bot(1),
        bot(2),
        bot(3),
      ],
    },
    now,
  );
  return {
    [PLATFORM_KEY]: JSON.stringify(storedPlatform(user, [lobby], now)),
    'quillmere.cube.sessions.v1': JSON.stringify({ WAITDUEL: draft }),
    [`quillmere.cube.active.${user}`]: 'WAITDUEL',
    [SESSION_KEY]: user,
  };
}

/**
 * Waits in the page until the selector's element is there and, when `text` is given, reads it;
 * resolves with how long that took, or null when it did not happen within `limit` ms.
 */
function waitInPage(page: PageDriver, selector: string, limit: number, text?: string): Promise<number | null> {
  return page.evaluate(
    ({ selector, limit, text }) =>
      new Promise<number | null>((resolve) => {
        const started = Date.now();
        const check = () => {
          const found = document.querySelector(selector);
          if (found && (text === null || found.textContent === text)) resolve(Date.now() - started);
          else if (Date.now() - started > limit) resolve(null);
          else setTimeout(check, 50);
        };
        check();
      }),
    { selector, limit, text: text ?? null },
  );
}

const isDisabled = (page: PageDriver, selector: string) =>
  page.evaluate((s) => document.querySelector<HTMLButtonElement>(s)?.disabled ?? null, selector);

export async function cardServiceWaitJourney(page: PageDriver): Promise<void> {
  await page.goto('/');
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [key, text] of Object.entries(items)) localStorage.setItem(key, text);
  }, seededStorage(Date.now()));
  try {
    await page.goto('/');
    await page.click('.card-download__close');
    await page.waitFor('nav[aria-label="Quillmere navigation"]');

    // The duel entry: the word comes after a few seconds, "Draft menu" stays a way back, the duel opens.
    await page.click('button[aria-label="Vintage Cube"]');
    const enter = '.cube-match__actions .cube-primary';
    await page.waitFor(enter);
    expect(await page.text(enter)).toBe('Enter / resume duel');
    await page.click(enter);
    const worded = await waitInPage(page, '.cube-page [role="status"]', OPEN_LIMIT_MS, FETCHING_TEXT);
    expect(worded, 'the duel entry never says what it waits for').not.toBeNull();
    expect(await isDisabled(page, '.cube-session__menu')).toBe(false);
    expect(await isDisabled(page, enter)).toBe(true);
    expect(
      await waitInPage(page, 'main.duel-screen', OPEN_LIMIT_MS - worded!),
      'the duel does not open',
    ).not.toBeNull();
    await page.click('nav[aria-label="Table navigation"] button[aria-label="Back to bracket"]');
    await page.waitFor(enter);

    // The lobby's start: "Starting…" with the word, then the table of four.
    await page.click('button[aria-label="Lobbies"]');
    await page.type('input[aria-label="Private lobby code"]', LOBBY_CODE);
    await page.click('form.code-bar button[type="submit"]');
    const start = '.lobby-controls .qm-button--primary';
    await page.waitFor(start);
    expect(await page.text(start)).toBe('Start Game');
    await page.click(start);
    const said = await waitInPage(page, '.lobby-controls [role="status"]', OPEN_LIMIT_MS, FETCHING_TEXT);
    expect(said, 'the start never says what it waits for').not.toBeNull();
    expect(await page.text(start)).toBe('Starting…');
    expect(await isDisabled(page, '.lobby-room__actions button:last-child')).toBe(false);
    expect(
      await waitInPage(page, 'main.commander-screen', OPEN_LIMIT_MS - said!),
      'the table does not open',
    ).not.toBeNull();
  } finally {
    // The window's tests share one profile: the next one starts signed out and empty.
    await page.evaluate(() => localStorage.clear(), null);
  }
}
