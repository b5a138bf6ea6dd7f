// A local public lobby whose name is an object, as a damaged or hostile store would hold it: the
// home page draws its row like any other, and the stored text is kept under the backup key.
import { expect } from 'vitest';
import type { PageDriver } from './pageDriver';
import type { Journey } from './pageJourneys';
import { PLATFORM_BACKUP_KEY, PLATFORM_KEY, SESSION_KEY, storedLobby, storedPlatform } from './storedRecords';

/** Opens the application on what storage holds and waits for the shell's home page. */
async function openHome(page: PageDriver): Promise<void> {
  await page.goto('/');
  await page.click('.card-download__close');
  await page.waitFor('.home-page [aria-label="Public lobbies"] .home-row');
}

export const hostileLobbyJourney: Journey = {
  name: 'a local public lobby named by an object leaves the home page drawn like one named by a text',
  run: async (page) => {
    await page.goto('/');
    const now = Date.now();
    const lobby = (id: string, name: unknown) =>
      storedLobby(
        {
          id,
          code: id.slice(-6).toUpperCase(),
          name,
          hostId: 'user-host',
          privacy: 'public',
          tags: ['Commander', 'Bracket 3', 'Open'],
          players: [
            {
              id: `seat-${id}`,
              userId: 'user-host',
              displayName: 'Host',
              deckId: null,
              deckName: null,
              commander: null,
              ready: false,
              host: true,
              bot: false,
            },
          ],
        },
        now,
      );
    const original = JSON.stringify(
      storedPlatform('user-e2e', [lobby('lobby-object', { text: 'x' }), lobby('lobby-text', 'Open table')], now),
    );
    await page.evaluate(
      ({ key, text, sessionKey }) => {
        localStorage.clear();
        localStorage.setItem(key, text);
        localStorage.setItem(sessionKey, 'user-e2e');
      },
      { key: PLATFORM_KEY, text: original, sessionKey: SESSION_KEY },
    );
    try {
      await openHome(page);
      const drawn = await page.evaluate(() => {
        const rows = [...document.querySelectorAll('[aria-label="Public lobbies"] .home-row')];
        return {
          root: document.getElementById('root')!.childElementCount > 0,
          navigation: document.querySelector('[aria-label="Quillmere navigation"]') !== null,
          rows: rows.map((row) => ({
            name: row.querySelector('.home-row__text strong')?.textContent,
            line: row.querySelector('.home-row__text span')?.textContent,
            seats: row.querySelector('.home-row__seats')?.textContent,
            shape: [...row.querySelectorAll('*')].map(
              (element) => `${element.tagName}.${element.getAttribute('class') ?? ''}`,
            ),
          })),
        };
      }, null);
      expect(drawn.root).toBe(true);
      expect(drawn.navigation).toBe(true);
      expect(drawn.rows.map(({ name }) => name)).toEqual(['', 'Open table']);
      // Apart from the name, the two rows are the same elements with the same texts.
      const [objectRow, textRow] = drawn.rows.map(({ name: _name, ...rest }) => rest);
      expect(objectRow).toEqual(textRow);
      expect(textRow.line).toBe('Commander · Bracket 3 · Commander · Open');
      expect(textRow.seats).toBe('1/4');
      // The damaged text was kept before the mended document replaced it.
      const stored = await page.evaluate(
        ({ key, backupKey }) => ({
          backup: localStorage.getItem(backupKey),
          name: JSON.parse(localStorage.getItem(key)!).lobbies[0].name,
        }),
        { key: PLATFORM_KEY, backupKey: PLATFORM_BACKUP_KEY },
      );
      expect(stored).toEqual({ backup: original, name: '' });
    } finally {
      // The window's journeys share one profile: the next one starts signed out.
      await page.evaluate(() => localStorage.clear(), null);
    }
  },
};
