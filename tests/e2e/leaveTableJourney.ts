// A local four-seat game, which is kept nowhere, left by mistake and kept by "Stay"; written once
// against PageDriver and run in Chromium and in the real window. The lobby, Ann's deck and three
// bots are stored as the page stores them, so the journey starts at the lobby's Start.
import { expect } from 'vitest';
import { seriousViolationsIn } from './accessibility';
import type { PageDriver } from './pageDriver';
import { registerAnn } from './pageJourneys';
import { buttonByText, until } from './savedTableJourney';
import { PLATFORM_BACKUP_KEY, PLATFORM_KEY, storedLobby } from './storedRecords';

const LOBBY_ID = 'lobby-leave-e2e';
const CLOSED_TEXT = 'This table is closed.';

/** Stores Ann's deck and a public four-seat lobby of Ann (host, Ready) and three Ready bots. */
async function storeReadyLobby(page: PageDriver): Promise<void> {
  const ann = await page.evaluate(
    (key) =>
      JSON.parse(localStorage.getItem(key)!).accounts[0] as Record<
        'id' | 'username' | 'displayName' | 'avatar',
        string
      >,
    PLATFORM_KEY,
  );
  const now = Date.now();
  const cards = [
    { name: 'Forest', quantity: 50 },
    { name: 'Island', quantity: 49 },
  ];
  const deck = {
    id: 'deck-leave-e2e',
    ownerId: ann.id,
    name: 'Green Blue',
    format: 'Commander',
    commander: 'Kenrith, the Returned King',
    cards,
    updatedAt: now,
  };
  const bots = [
    ['Mira Vale', 'Muldrotha, the Gravetide'],
    ['Orin', 'Isshin, Two Heavens as One'],
    ['Nia', 'Lathril, Blade of the Elves'],
  ].map(([name, commander], i) => ({
    id: `seat-bot-${i + 1}`,
    userId: `bot-${i + 1}`,
    username: name.toLowerCase().replace(/ /g, ''),
    displayName: name,
    avatar: name.slice(0, 2).toUpperCase(),
    deckId: `bot-deck-${i + 1}`,
    deckName: `${name}'s Commander deck`,
    commander,
    ready: true,
    host: false,
    bot: true,
  }));
  const lobby = storedLobby(
    {
      id: LOBBY_ID,
      code: 'A1B2C3',
      name: 'Friday Four',
      hostId: ann.id,
      privacy: 'public',
      tags: ['Commander', 'Bracket 3', 'Open'],
      players: [
        {
          id: 'seat-ann',
          userId: ann.id,
          username: ann.username,
          displayName: ann.displayName,
          avatar: ann.avatar,
          deckId: deck.id,
          deckName: deck.name,
          commander: deck.commander,
          cards,
          ready: true,
          host: true,
          bot: false,
        },
        ...bots,
      ],
    },
    now,
  );
  await page.evaluate(
    ({ key, deck, lobby }) => {
      const data = JSON.parse(localStorage.getItem(key)!);
      data.decks.push(deck);
      data.lobbies.push(lobby);
      localStorage.setItem(key, JSON.stringify(data));
    },
    { key: PLATFORM_KEY, deck, lobby },
  );
}

/** From a first start: registers Ann, starts the stored four-seat lobby and draws the opening hand. */
export async function startFourSeatTable(page: PageDriver): Promise<void> {
  await registerAnn(page);
  await storeReadyLobby(page);
  await page.goto('/');
  await page.click('.card-download__close');
  // On a short window the row lies below the fold of the scrolling page, where the window's driver
  // does not reach on its own.
  const row = '.home-page [aria-label="Public lobbies"] .home-row';
  await page.waitFor(row);
  await page.evaluate((selector) => document.querySelector(selector)!.scrollIntoView({ block: 'center' }), row);
  await page.click(row);
  await until(
    page,
    'the lobby ready to start',
    () => document.querySelector<HTMLButtonElement>('.lobby-controls .qm-button--primary')?.disabled === false,
    null,
  );
  await page.click('.lobby-controls .qm-button--primary');
  await page.waitFor('main[aria-label="Commander tabletop"]');
  await page.click('.hand-row__opening');
  await until(page, 'the opening hand', () => document.querySelectorAll('.hand-row [data-card-id]').length === 7, null);
}

/** Where every card on the table is: its board, its zone and its place there. */
const cardPlaces = (page: PageDriver) =>
  page.evaluate(
    () =>
      [...document.querySelectorAll<HTMLElement>('.commander-table [data-card-id]')].map((card) =>
        [
          card.dataset.cardId,
          card.closest('.commander-board')?.getAttribute('aria-label'),
          card.closest('[data-drop-zone]')?.getAttribute('data-drop-zone'),
          card.getAttribute('style'),
          card.getAttribute('aria-label'),
        ].join(' '),
      ),
    null,
  );

const shows = (text: string) => document.body.textContent?.includes(text) === true;

/**
 * From a first start (see startFourSeatTable) presses "Leave game" and stays, with every card where
 * it was; the lobby's activity stamp damaged in storage is restamped, not expired; then leaves for
 * good. `photograph` is called while the dialog is open.
 */
export async function leaveTableJourney(page: PageDriver, photograph: () => Promise<void>): Promise<void> {
  await startFourSeatTable(page);
  const before = await cardPlaces(page);

  await page.click('button[aria-label="Leave game"]');
  await page.waitFor('[role="dialog"][aria-modal="true"]');
  expect(await page.text('[role="dialog"] h2')).toBe('Leave this game?');
  expect(await page.evaluate(() => document.activeElement?.textContent, null)).toBe('Stay');
  expect(await seriousViolationsIn(page)).toEqual([]);
  await photograph();
  await page.click(await buttonByText(page, 'Stay'));
  await until(page, 'the dialog closed', () => document.querySelector('[role="dialog"]') === null, null);
  expect(await cardPlaces(page)).toEqual(before);
  expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'), null)).toBe('Leave game');

  // A stamp written as null (a NaN in JSON) reads as now: the lobby watch's next load restamps it,
  // and the table stays open.
  const damaged = await page.evaluate(
    ({ key, lobbyId }) => {
      const data = JSON.parse(localStorage.getItem(key)!);
      data.lobbies.find((lobby: { id: string }) => lobby.id === lobbyId).lastActivityAt = null;
      localStorage.setItem(key, JSON.stringify(data));
      return localStorage.getItem(key)!;
    },
    { key: PLATFORM_KEY, lobbyId: LOBBY_ID },
  );
  await until(
    page,
    'the lobby restamped',
    ({ key, lobbyId }) =>
      typeof JSON.parse(localStorage.getItem(key)!).lobbies.find((lobby: { id: string }) => lobby.id === lobbyId)
        ?.lastActivityAt === 'number',
    { key: PLATFORM_KEY, lobbyId: LOBBY_ID },
  );
  expect(await page.evaluate((key) => localStorage.getItem(key), PLATFORM_BACKUP_KEY)).toBe(damaged);
  expect(await page.evaluate(shows, CLOSED_TEXT)).toBe(false);
  expect(await cardPlaces(page)).toEqual(before);

  await page.click('button[aria-label="Leave game"]');
  await page.click(await buttonByText(page, 'Leave table'));
  await page.waitFor('nav[aria-label="Quillmere navigation"]');
}
