// The card-library journey as plain steps over a small page interface, so the same steps can drive
// Chromium through playwright and the real window through WebDriver.
import { gzipSync } from 'node:zlib';
import { expect } from 'vitest';
import type { CardServiceStub } from './cardServiceStub';

/** What the journey needs of a page: CSS selectors, clicks, a reload and a script run in the page. */
export interface JourneyPage {
  /** Loads the application's entry page. */
  open(): Promise<void>;
  /** Loads the page again with the same profile (in the real window: a restart). */
  reload(): Promise<void>;
  click(selector: string): Promise<void>;
  /** The text of the first element matching, or null when none does. */
  text(selector: string): Promise<string | null>;
  attribute(selector: string, name: string): Promise<string | null>;
  /** Runs the body of an async function in the page and resolves with its JSON result. */
  script<T>(body: string): Promise<T>;
  /** Keeps pictures of the screen as it is now under that name, where the runner photographs. */
  photograph?(name: string): Promise<void>;
}

export const DIALOG = '[role="dialog"][aria-labelledby="card-download-title"]';
export const PRIMARY = '.card-download__primary';
export const STATUS = '.card-download__status';
export const ALERT = '.card-download__error';
export const BAR = '[role="progressbar"]';
export const BUSY_TEXT = 'Another card library install is still running. Try again when it has finished.';
/** Ours, in place of the web view's own text for a request that never reached the service. */
const UNREACHABLE_TEXT = 'The card service could not be reached. Check the connection and try again.';
const STALL_SECONDS = 20;
const STALLED_TEXT = `The card catalog download stopped: nothing arrived for ${STALL_SECONDS} seconds. Check the connection and try again.`;

export async function waitFor<T>(
  what: string,
  probe: () => Promise<T>,
  done: (value: T) => boolean,
  timeout = 20_000,
): Promise<T> {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (done(value)) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last saw ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

const card = (name: string, extra: Record<string, unknown> = {}) => ({
  object: 'card',
  id: `id-${name}`,
  name,
  mana_cost: '{1}{G}',
  color_identity: ['G'],
  type_line: 'Creature — Elf',
  oracle_text: 'A card of the test catalog, with enough rules text to give the file some weight. '.repeat(4),
  power: '2',
  toughness: '2',
  set: 'tst',
  set_name: 'Test Set',
  collector_number: '1',
  released_at: '2020-01-01',
  artist: 'Test',
  image_uris: { normal: `https://img.test/normal/${encodeURIComponent(name)}.jpg` },
  ...extra,
});

/** A gzipped JSON-lines bulk file: a split card and 3,000 more, 3,003 records in all. */
export function catalogFile(): { bytes: Uint8Array; records: number } {
  const cards = [
    card('Fire // Ice', {
      card_faces: [
        { name: 'Fire', type_line: 'Instant' },
        { name: 'Ice', type_line: 'Instant' },
      ],
    }),
  ];
  for (let i = 0; i < 3000; i++) cards.push(card(`Test Card ${i}`));
  return { bytes: gzipSync(cards.map((c) => JSON.stringify(c)).join('\n') + '\n'), records: 3003 };
}

const MARKER = 'quillmere.cards.installed.v2';

/** What the profile holds: the marker's count, the live store's count and the database's stores. */
export const CATALOG_STATE = `
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open('quillmere-card-database');
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const stores = [...db.objectStoreNames];
  let count = null;
  if (stores.includes('cards')) {
    const request = db.transaction('cards').objectStore('cards').count();
    count = await new Promise((resolve) => { request.onsuccess = () => resolve(request.result); });
  }
  db.close();
  const marker = localStorage.getItem('${MARKER}');
  return { markerCount: marker === null ? null : JSON.parse(marker).count, count, stores };`;
const readStoredCard = (key: string) => `
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open('quillmere-card-database');
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const store = db.transaction('cards').objectStore('cards');
  const read = (request) => new Promise((resolve) => { request.onsuccess = () => resolve(request.result); });
  const [card, count] = [await read(store.get(${JSON.stringify(key)})), await read(store.count())];
  db.close();
  return { name: card ? card.name : null, otherFaceName: card ? card.otherFaceName : null, count };`;

/**
 * First start offers the library; an empty file fails with its text; a full file installs with
 * visible progress to the ready text; the next start counts as installed; a file cut off in the
 * middle fails and leaves the installed catalog whole.
 */
export async function catalogInstallJourney(page: JourneyPage, service: CardServiceStub): Promise<void> {
  const { bytes, records } = catalogFile();

  // An empty file is a failure, and the dialog can be used again.
  service.serveFile(gzipSync(new Uint8Array()));
  await page.open();
  await waitFor(
    'the install dialog',
    () => page.text(`${DIALOG} h2`),
    (text) => text === 'Install the Magic card library',
  );
  expect(await page.text(STATUS)).toBe('Ready to install');
  await page.click(PRIMARY);
  await waitFor(
    'the empty-file alert',
    () => page.text(ALERT),
    (text) => text === 'The card catalog download holds no cards.',
  );
  expect(await page.script(`return localStorage.getItem('${MARKER}');`)).toBeNull();
  expect(await page.text(PRIMARY)).toBe('Download card library');

  // The full file, held halfway so the progress can be seen.
  service.serveFile(bytes, true);
  await page.click(PRIMARY);
  const value = await waitFor(
    'download progress',
    () => page.attribute(BAR, 'aria-valuenow'),
    (v) => Number(v) > 5,
  );
  expect(Number(value)).toBeLessThanOrEqual(65);
  expect(await page.text(STATUS)).toMatch(/^Downloading card catalog… \d+ MB$/);
  expect(await page.text(PRIMARY)).toBe('Installing…');
  // The ready text stands for under half a second before the dialog closes, less than a busy driver
  // may take between two reads: a watcher in the page records every status and progress value shown.
  await page.script(`
    const seen = (window.__statusSeen = []);
    const record = () => {
      const status = document.querySelector(${JSON.stringify(STATUS)});
      const bar = document.querySelector(${JSON.stringify(BAR)});
      const shown = { status: status ? status.textContent : null, value: bar ? bar.getAttribute('aria-valuenow') : null };
      const last = seen[seen.length - 1];
      if (!last || last.status !== shown.status || last.value !== shown.value) seen.push(shown);
    };
    new MutationObserver(record).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    return null;`);
  service.release();
  // The count is written in the page's own locale (the window under a C locale has no group separator).
  const ready = `${await page.script<string>(`return (${records}).toLocaleString();`)} cards are ready.`;
  const seen = await waitFor(
    'the ready text',
    () => page.script<{ status: string | null; value: string | null }[]>('return window.__statusSeen;'),
    (shown) => shown.some(({ status }) => status === ready),
  );
  expect(seen.find(({ status }) => status === ready)?.value).toBe('100');
  await waitFor(
    'the dialog to close',
    () => page.text(DIALOG),
    (text) => text === null,
  );
  const installed = await page.script<{ name: string; otherFaceName: string; count: number }>(readStoredCard('ice'));
  expect(installed).toEqual({ name: 'Ice', otherFaceName: 'Fire', count: records });
  const marker = await page.script<string>(`return localStorage.getItem('${MARKER}');`);
  expect(JSON.parse(marker)).toEqual({ version: '2026-12-01T09:00:00.000+00:00', count: records });

  // The next start counts as installed: the root does not offer the library again.
  await page.reload();
  await waitFor(
    'the sign-in screen',
    () => page.text('.quil-auth h1'),
    (text) => text !== null,
  );
  await new Promise((resolve) => setTimeout(resolve, 750));
  expect(await page.text(DIALOG)).toBeNull();

  // Offer the install once more (as if the marker were lost) and feed it a file cut off in the middle.
  service.serveFile(bytes.subarray(0, Math.floor(bytes.length / 2)));
  await page.script(`localStorage.removeItem('${MARKER}'); return null;`);
  await page.reload();
  await waitFor(
    'the install dialog',
    () => page.text(`${DIALOG} h2`),
    (text) => text !== null,
  );
  await page.click(PRIMARY);
  await waitFor(
    'the failure alert',
    () => page.text(ALERT),
    (text) => text !== null && text !== '',
  );
  expect(await page.script(readStoredCard('ice'))).toEqual(installed);

  // With its marker back, the old catalog counts as installed again: nothing of it was lost.
  await page.script(`localStorage.setItem('${MARKER}', ${JSON.stringify(marker)}); return null;`);
  await page.reload();
  await waitFor(
    'the sign-in screen',
    () => page.text('.quil-auth h1'),
    (text) => text !== null,
  );
  await new Promise((resolve) => setTimeout(resolve, 750));
  expect(await page.text(DIALOG)).toBeNull();
}

/**
 * The dialog without the card service: offline, the install fails with the status and the bar back
 * at the start; a download that sends its headers and then nothing fails with the stall text within
 * the stall time; and the dialog can be closed while a download runs, which leaves nothing behind.
 */
export async function catalogStallJourney(page: JourneyPage, service: CardServiceStub): Promise<void> {
  service.setOffline(true);
  await page.open();
  await waitFor(
    'the install dialog',
    () => page.text(`${DIALOG} h2`),
    (text) => text === 'Install the Magic card library',
  );
  await page.click(PRIMARY);
  await waitFor(
    'the offline alert',
    () => page.text(ALERT),
    (text) => Boolean(text),
  );
  expect(await page.text(ALERT)).toBe(UNREACHABLE_TEXT);
  expect(await page.text(STATUS)).toBe('');
  expect(await page.text(BAR)).toBeNull();
  expect(await page.text(PRIMARY)).toBe('Download card library');
  await page.photograph?.('catalog-offline');

  service.setOffline(false);
  service.serveFile(catalogFile().bytes);
  service.stallFile();
  await page.click(PRIMARY);
  await waitFor(
    'the download to start',
    () => page.text(STATUS),
    (text) => text === 'Downloading card names, rules and artwork links…',
  );
  const started = Date.now();
  expect(await page.attribute(BAR, 'aria-valuenow')).toBe('5');
  expect(await page.text(ALERT)).toBeNull();
  await page.photograph?.('catalog-stalled-download');
  await waitFor(
    'the stall text',
    () => page.text(ALERT),
    (text) => text === STALLED_TEXT,
    (STALL_SECONDS + 15) * 1000,
  );
  // Given up after the stall time, give or take the reading of the index before it.
  expect(Date.now() - started).toBeLessThan((STALL_SECONDS + 10) * 1000);
  expect(await page.text(STATUS)).toBe('');
  expect(await page.text(BAR)).toBeNull();
  await page.photograph?.('catalog-stalled');

  // Closed while the download runs: the dialog goes, and no staging store or marker stays behind.
  await page.click(PRIMARY);
  await waitFor(
    'the download to start again',
    () => page.text(STATUS),
    (text) => text === 'Downloading card names, rules and artwork links…',
  );
  await page.click('.card-download__secondary');
  await waitFor(
    'the dialog to close',
    () => page.text(DIALOG),
    (text) => text === null,
  );
  await waitFor(
    'the cancelled install to let go',
    () => page.script<{ markerCount: number | null; stores: string[] }>(CATALOG_STATE),
    (state) => state.markerCount === null && !state.stores.some((store) => store.startsWith('cards-staging')),
  );
}

/**
 * The dialog fails while an install runs (a fault forced through the test builds' hook), and the
 * root's "Reload screen" offers the install again: the first install ends with its dialog, the
 * second completes, the marker is written once and names the live store's count.
 */
export async function catalogReloadJourney(page: JourneyPage, service: CardServiceStub): Promise<void> {
  const { bytes, records } = catalogFile();
  service.serveFile(bytes, true);
  await page.open();
  await waitFor(
    'the install dialog',
    () => page.text(`${DIALOG} h2`),
    (text) => text !== null,
  );
  await page.script(`
    window.__markerWrites = 0;
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === '${MARKER}') window.__markerWrites++;
      return set.call(this, key, value);
    };
    return null;`);
  await page.click(PRIMARY);
  await waitFor(
    'download progress',
    () => page.attribute(BAR, 'aria-valuenow'),
    (v) => Number(v) > 5,
  );
  // The next progress the dialog draws fails it; the root shows its notice in place of everything.
  await page.script(`window.__qmTestFaults.add('card-download'); return null;`);
  service.release();
  await waitFor(
    "the root's notice",
    () => page.text('.screen-fault-frame .screen-fault__title'),
    (text) => text === 'This screen could not be shown.',
  );
  expect(await page.text(DIALOG)).toBeNull();

  await page.script(`window.__qmTestFaults.delete('card-download'); return null;`);
  service.serveFile(bytes);
  await page.click('.screen-fault__action--primary');
  await waitFor(
    'the install offered again',
    () => page.text(PRIMARY),
    (text) => text === 'Download card library',
  );
  // Pressed again while the first install is still letting go, it says so and may be pressed again.
  const alerts: string[] = [];
  for (;;) {
    await page.click(PRIMARY);
    const { dialog, alert } = await waitFor(
      'the second install to end',
      async () => ({ dialog: await page.text(DIALOG), alert: await page.text(ALERT) }),
      (shown) => shown.dialog === null || Boolean(shown.alert),
    );
    if (dialog === null) break;
    alerts.push(alert!);
    if (alert !== BUSY_TEXT || alerts.length > 20) throw new Error(`the second install failed: ${alerts.join(' / ')}`);
  }
  expect(alerts.every((alert) => alert === BUSY_TEXT)).toBe(true);
  expect(await page.script('return window.__markerWrites;')).toBe(1);
  expect(await page.script(CATALOG_STATE)).toEqual({ markerCount: records, count: records, stores: ['cards'] });
}
