// A draft duel's saved table damaged in storage between two openings, written against PageDriver.
// The draft is played to its first round by the draft engine itself and stored as the page stores
// it, so the journey starts at the bracket.
import { expect } from 'vitest';
import {
  applyDraftAction,
  createDraft,
  CUBE_LIST,
  draftViewFor,
  type DraftSession,
  type DraftUser,
} from '../../web/draft';
import type { PageDriver } from './pageDriver';
import { registerAnn } from './pageJourneys';

export const SET_ASIDE_TEXT =
  'The saved game could not be restored, so a new table was started. The saved game is kept on this device.';
export const TABLE_BACKUP_KEY = 'quillmere.table-save.backup.v1';

/** A two-player draft of the user and one dev player, picked and built until the first duel. */
function draftAtFirstDuel(me: DraftUser, now: number): DraftSession {
  let session = createDraft('SAVE0001', me, { name: 'Saved duel', size: 2 }, 4242, CUBE_LIST.cards);
  session = applyDraftAction(session, me, { type: 'add-dev' });
  session = applyDraftAction(session, me, { type: 'start' });
  while (session.phase === 'drafting') {
    const view = draftViewFor(session, me.id);
    session = applyDraftAction(session, me, { type: 'pick', card: view.pack[0], round: view.round, pick: view.pick });
  }
  const pool = session.players.find((player) => player.id === me.id)!.pool;
  session = applyDraftAction(session, me, { type: 'deck', cards: [...pool.slice(0, 23), ...Array(17).fill('Island')] });
  expect(session.phase).toBe('playing');
  return { ...session, lastActivityAt: now };
}

/** Marks the first button named exactly `text` (its text or label), so that it can be clicked with real input. */
export async function buttonByText(page: PageDriver, text: string): Promise<string> {
  const found = await page.evaluate((wanted) => {
    const button = [...document.querySelectorAll('button')].find(
      (b) => b.textContent?.trim() === wanted || b.getAttribute('aria-label') === wanted,
    );
    if (button) button.dataset.e2eButton = wanted;
    return button !== undefined;
  }, text);
  expect(found, `no button "${text}"`).toBe(true);
  return `button[data-e2e-button="${text}"]`;
}

/** Polls the page until fn answers true, or fails with the reason. */
export async function until<A>(page: PageDriver, what: string, fn: (arg: A) => boolean, arg: A): Promise<void> {
  const started = Date.now();
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() - started > 15_000) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const ownLife = (page: PageDriver) =>
  page.evaluate(
    () => document.querySelector('.commander-board--own .player-hud__life .player-hud__value')?.textContent ?? '',
    null,
  );
const shows = (text: string) => document.body.textContent?.includes(text) === true;

const backupHolds = ({ key, text }: { key: string; text: string }) => localStorage.getItem(key) === text;

/** Every text kept in the backup database, oldest first. */
const keptInDatabase = (page: PageDriver) =>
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
    null,
  );

/** Waits until the backup database holds exactly these texts; it is written after the table opens. */
async function keptEventually(page: PageDriver, texts: string[]): Promise<void> {
  const started = Date.now();
  let kept = await keptInDatabase(page);
  while (JSON.stringify(kept) !== JSON.stringify(texts) && Date.now() - started < 15_000) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    kept = await keptInDatabase(page);
  }
  expect(kept).toEqual(texts);
}

/** Changes the stored save with a change written as the body of a function of the parsed save. */
const damageSave = (page: PageDriver, key: string, change: string) =>
  page.evaluate(
    ({ key, change }) => {
      const json = JSON.parse(localStorage.getItem(key)!);
      new Function('json', change)(json);
      localStorage.setItem(key, JSON.stringify(json));
      return localStorage.getItem(key)!;
    },
    { key, change },
  );

/** Stores a local draft of the signed-in Ann Lee at its first duel, as the page stores it. */
async function storeDraftAtFirstDuel(page: PageDriver): Promise<{ userId: string; session: DraftSession }> {
  const { userId, now } = await page.evaluate(
    () => ({ userId: localStorage.getItem('quillmere.session.v1')!, now: Date.now() }),
    null,
  );
  const session = draftAtFirstDuel({ id: userId, displayName: 'Ann Lee', avatar: 'AN' }, now);
  await page.evaluate(
    ({ userId, session }) => {
      localStorage.setItem('quillmere.cube.sessions.v1', JSON.stringify({ [session.id]: session }));
      localStorage.setItem(`quillmere.cube.active.${userId}`, session.id);
    },
    { userId, session },
  );
  return { userId, session };
}

/** With Ann Lee signed in: stores her draft at its first duel, enters the duel and draws the opening hand. */
export async function enterStoredDuel(page: PageDriver): Promise<void> {
  await storeDraftAtFirstDuel(page);
  await page.click('button[aria-label="Vintage Cube"]');
  await until(page, 'the bracket', shows, 'Tournament bracket');
  const enter = await buttonByText(page, 'Enter / resume duel');
  // The window's driver does not scroll a page's inner scrolling box to a button below its fold.
  await page.evaluate((selector) => document.querySelector(selector)!.scrollIntoView({ block: 'center' }), enter);
  await page.click(enter);
  await page.waitFor('main[aria-label="Cube tabletop"]');
  await page.click('.hand-row__opening');
  await until(page, 'the opening hand', () => document.querySelectorAll('.hand-row [data-card-id]').length === 7, null);
}

/**
 * From a first start: registers, stores a local draft at its first duel, mends a damaged save, sets
 * an unusable one aside for a new table, and opens a new table through "Reload screen" after the
 * table failed, with the save kept each time.
 */
export async function savedDuelJourney(page: PageDriver): Promise<void> {
  await registerAnn(page);
  const { userId, session } = await storeDraftAtFirstDuel(page);
  const match = session.matches.find((m) => m.players.includes(userId))!;
  const key = `quillmere.cube.game.${match.id}.${userId}`;

  await page.click('button[aria-label="Vintage Cube"]');
  const enterDuel = async () => {
    await until(page, 'the bracket', shows, 'Tournament bracket');
    await page.click(await buttonByText(page, 'Enter / resume duel'));
  };
  const backToBracket = async () => page.click(await buttonByText(page, 'Back to bracket'));

  await enterDuel();
  await page.waitFor('button[aria-label="Lose one life"]');
  await page.click('button[aria-label="Lose one life"]');
  await until(page, 'a life of 19', (k) => localStorage.getItem(k)?.includes('"life":19') === true, key);
  await backToBracket();

  // The draft's activity stamp damaged past any number (1e400 reads as Infinity): it counts as now,
  // so the draft and its saved table stay.
  const stamped = await page.evaluate(() => {
    const text = localStorage.getItem('quillmere.cube.sessions.v1')!;
    localStorage.setItem('quillmere.cube.sessions.v1', text.replace(/"lastActivityAt":\d+/, '"lastActivityAt":1e400'));
    return localStorage.getItem('quillmere.cube.sessions.v1')!.includes('"lastActivityAt":1e400');
  }, null);
  expect(stamped).toBe(true);
  await enterDuel();
  await page.waitFor('.commander-board--own');
  expect(await ownLife(page)).toBe('19');
  expect(
    await page.evaluate(
      (id) => typeof JSON.parse(localStorage.getItem('quillmere.cube.sessions.v1')!)[id].lastActivityAt,
      session.id,
    ),
  ).toBe('number');
  await backToBracket();

  // One field fewer and a null mana pool: mended, the game goes on where it was.
  const mendable = await damageSave(
    page,
    key,
    'delete json.assistanceEnabled; json.players[json.localPlayerId].manaPool = null;',
  );
  await enterDuel();
  await page.waitFor('.commander-board--own');
  expect(await ownLife(page)).toBe('19');
  expect(await page.evaluate((k) => localStorage.getItem(k), TABLE_BACKUP_KEY)).toBe(mendable);
  await backToBracket();

  // An empty players map: a new table, told, and the save kept. The older damage under the backup
  // key moves to the backup database first; the newest takes the key.
  const unusable = await damageSave(page, key, 'json.players = {};');
  await enterDuel();
  await until(page, 'the set-aside notice', shows, SET_ASIDE_TEXT);
  expect(await ownLife(page)).toBe('20');
  await keptEventually(page, [mendable]);
  await until(page, 'the newest damage under the backup key', backupHolds, { key: TABLE_BACKUP_KEY, text: unusable });
  await page.click('button[aria-label="Lose one life"]');
  await until(page, 'the new table saved', (k) => localStorage.getItem(k)?.includes('"life":19') === true, key);
  const renewed = await page.evaluate((k) => localStorage.getItem(k)!, key);

  // The table fails while drawing; "Reload screen" sets its save aside and draws a new table.
  await backToBracket();
  await page.evaluate(() => void (window as { __qmTestFaults?: Set<string> }).__qmTestFaults!.add('table'), null);
  await enterDuel();
  await page.waitFor('.screen-fault');
  await page.evaluate(() => void (window as { __qmTestFaults?: Set<string> }).__qmTestFaults!.delete('table'), null);
  await page.click('.screen-fault__action--primary');
  await until(page, 'the new table after the reload', shows, SET_ASIDE_TEXT);
  expect(await page.evaluate(() => document.querySelector('.screen-fault') === null, null)).toBe(true);
  expect(await ownLife(page)).toBe('20');
  await keptEventually(page, [mendable, unusable]);
  await until(page, 'the failed save under the backup key', backupHolds, { key: TABLE_BACKUP_KEY, text: renewed });
}
