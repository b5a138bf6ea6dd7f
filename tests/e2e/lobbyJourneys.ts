// Steps of the deck and lobby journeys over a playwright page.
import type { Page } from 'playwright-core';

/** A card list as deck sites export it: CRLF line ends, set codes with collector numbers, 99 cards. */
export const EXPORTED_LIST = [
  '1 Sol Ring (CMM) 395',
  '1 Arcane Signet (CMM) 369',
  '1 Command Tower (CMM) 350',
  '1 Swords to Plowshares (STA) 10',
  '',
  '47 Plains (DMU) 262',
  '48 Island (DMU) 263',
].join('\r\n');

export const nav = (page: Page, label: string) =>
  page
    .getByRole('navigation', { name: 'Quillmere navigation' })
    .getByRole('button', { name: label, exact: true })
    .click();
export const button = (page: Page, name: string) => page.getByRole('button', { name, exact: true });

/** From the shell: imports a deck on the decks page and waits for its card in the library. */
export async function importDeck(page: Page, name: string, commander: string, list: string): Promise<void> {
  await nav(page, 'Decks');
  await page.getByLabel('Deck name', { exact: true }).fill(name);
  await page.getByLabel('Commander', { exact: true }).fill(commander);
  await page.getByLabel('Card list', { exact: true }).fill(list);
  await button(page, 'Import Commander deck').click();
  await page.getByRole('button', { name: `Open deck ${name}` }).waitFor();
}

/** From the shell: the lobby browser, the create page and the new lobby's room. */
export async function createLobby(page: Page, name = 'Commander Night'): Promise<void> {
  await nav(page, 'Lobbies');
  await button(page, 'Create Lobby').click();
  await page.getByRole('heading', { name: 'Create a lobby' }).waitFor();
  await page.getByLabel('Lobby name', { exact: true }).fill(name);
  await page.locator('form button[type="submit"]', { hasText: 'Create Lobby' }).click();
  await page.getByRole('heading', { name, level: 1 }).waitFor();
}

/** In the room: chooses my deck by its option text and sets Ready. */
export async function chooseDeckAndReady(page: Page, optionText: string): Promise<void> {
  await page.getByLabel('Your deck', { exact: true }).selectOption({ label: optionText });
  await page
    .locator('.lobby-seat__deck', { hasText: optionText.split(' — ')[0] })
    .first()
    .waitFor();
  await button(page, 'Set Ready').click();
  await button(page, 'Ready').waitFor();
}

/** The room's seats as "name: ready" lines. */
export const seatLines = (page: Page) =>
  page
    .locator('.lobby-seat:not(.lobby-seat--empty)')
    .evaluateAll((seats) =>
      seats.map(
        (seat) =>
          `${seat.querySelector('.lobby-seat__name')?.textContent?.replace(/\s+/g, ' ').trim()}: ${seat.classList.contains('is-ready') ? 'ready' : 'not ready'}`,
      ),
    );
