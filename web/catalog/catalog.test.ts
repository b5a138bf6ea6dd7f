// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { gzipSync } from 'node:zlib';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ARTWORK_CHANGED_EVENT,
  ARTWORK_OVERRIDES_BACKUP_KEY,
  ARTWORK_OVERRIDES_KEY,
  CARD_DATABASE_NAME,
  CHANGED_ELSEWHERE_TEXT,
  INCOMPLETE_CATALOG_TEXT,
  INSTALL_MARKER_KEY,
  requestResult,
} from './cardCatalog';
import { keptTexts } from '../platform/backupStore';
import { UNKEPT_SAVE_TEXT } from '../platform/storage';
import { toCatalogCard } from './catalogCard';
import { fetchPrintings } from './fetchPrintings';
import { delver, fireIce, fixtureCards, lightCards, noImage } from './fixtures';
import { DAMAGED_FILE_TEXT } from './cardFileReader';
import { cardServiceRequest } from './cardServiceRequest';
import {
  BUSY_TEXT,
  databaseStalledText,
  INSTALL_LOCK,
  installCardCatalog,
  MARKER_FAILED_TEXT,
  NO_CARDS_TEXT,
  stalledText,
  tooLargeText,
  UNREACHABLE_TEXT,
  UNREADABLE_ANSWER_TEXT,
  UNREAD_LIMIT,
  WRITES_IN_FLIGHT,
} from './installCardCatalog';
import { isCatalogInstalled } from './isCatalogInstalled';
import { lookupCard } from './lookupCard';
import { searchCardNames } from './searchCardNames';
import { setArtworkOverride } from './setArtworkOverride';
import { configureCardService } from './settings';
import {
  API,
  chunkedBody,
  fakeCardService,
  fakeClockPastQueue,
  json,
  jsonLines,
  resetCatalog,
  type Route,
} from './testing';

const FILE = 'https://files.test/oracle-cards.jsonl.gz';
const bulkIndex =
  (entry: Record<string, unknown> = {}) =>
  () =>
    json({
      data: [
        { type: 'default_cards', download_uri: 'https://files.test/wrong.json' },
        {
          type: 'oracle_cards',
          jsonl_download_uri: FILE,
          download_uri: 'https://files.test/x.json',
          updated_at: '2026-12-01T09:00:00Z',
          ...entry,
        },
      ],
    });
const file =
  (bytes: Uint8Array, headers: Record<string, string> = {}, size = 64): Route =>
  () =>
    new Response(chunkedBody(bytes, size), { headers });

type Report = [number, string];
async function install(routes: Record<string, Route>): Promise<{ n: number; reports: Report[] }> {
  fakeCardService(routes);
  const reports: Report[] = [];
  const n = await installCardCatalog((value, text) => reports.push([value, text]));
  return { n, reports };
}
const installFixture = () => install({ '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(jsonLines(fixtureCards))) });

const storedKeys = () =>
  new Promise<string[]>((resolve, reject) => {
    const open = indexedDB.open(CARD_DATABASE_NAME);
    open.onsuccess = () => {
      const db = open.result;
      const request = db.transaction('cards').objectStore('cards').getAllKeys();
      request.onsuccess = () => {
        db.close();
        resolve(request.result as string[]);
      };
      request.onerror = () => reject(request.error);
    };
  });

// Some installs here write a thousand records; on a busy machine that takes more than the default.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(resetCatalog);

describe('installCardCatalog', () => {
  it('reports its steps, stores a record per card and per face, and writes the marker last', async () => {
    const gz = gzipSync(jsonLines(fixtureCards));
    fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: file(gz, { 'content-length': String(gz.length) }, 100) });
    const reports: Report[] = [];
    const n = await installCardCatalog((value, text) => reports.push([value, text]), {
      onSwap: () => reports.push([-1, 'the new catalog goes live']),
    });
    expect(n).toBe(13);
    const downloads = reports.filter(([, text]) => text.startsWith('Downloading card catalog…'));
    expect(downloads.length).toBe(Math.ceil(gz.length / 100));
    expect(downloads.at(-1)).toEqual([65, 'Downloading card catalog… 0 MB']);
    expect(reports.filter((report) => !downloads.includes(report))).toEqual([
      [2, 'Finding the latest Magic card catalog…'],
      [5, 'Downloading card names, rules and artwork links…'],
      [68, 'Preparing cards for offline search…'],
      [70 + Math.round((750 / 13) * 29), 'Saving cards… 13 / 13'],
      [-1, 'the new catalog goes live'],
      [100, '13 cards are ready.'],
    ]);
    expect(JSON.parse(localStorage.getItem(INSTALL_MARKER_KEY)!)).toEqual({
      version: '2026-12-01T09:00:00Z',
      count: 13,
    });
    expect(await storedKeys()).toEqual([
      'delver of secrets',
      'delver of secrets // insectile aberration',
      'fire',
      'fire // ice',
      'ice',
      'insectile aberration',
      'light up the stage',
      'lighthouse chronologist',
      'lightmine field',
      'lightning bolt',
      'lightning helix',
      'mox pearl',
      'soldier',
    ]);
    expect(await isCatalogInstalled()).toBe(true);
  });

  it('writes 750 records per batch and reports each batch, counting repeated keys', async () => {
    const cards = Array.from({ length: 999 }, (_, i) => ({
      name: `Card ${i}`,
      image_uris: { large: `https://img.test/${i}` },
    }));
    cards.push({ name: 'Card 0', image_uris: { large: 'https://img.test/replaced' } });
    const { n, reports } = await install({ '/bulk-data': bulkIndex(), [FILE]: file(jsonLines(cards), {}, 4096) });
    expect(n).toBe(1000);
    expect(reports.filter(([, text]) => text.startsWith('Saving'))).toEqual([
      [92, 'Saving cards… 750 / 1,000'],
      [114, 'Saving cards… 1,000 / 1,000'],
    ]);
    expect(reports.at(-1)).toEqual([100, '1,000 cards are ready.']);
    expect(JSON.parse(localStorage.getItem(INSTALL_MARKER_KEY)!).count).toBe(1000);
    expect((await storedKeys()).length).toBe(999);
    expect((await lookupCard('Card 0'))?.imageUrl).toBe('https://img.test/replaced');
  });

  it('hands the store several batches at once, never more than the writes in flight', async () => {
    const uncommitted = new Set<IDBTransaction>();
    let most = 0;
    const original = IDBObjectStore.prototype.put;
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      const tx = this.transaction;
      if (!uncommitted.has(tx)) {
        uncommitted.add(tx);
        tx.addEventListener('complete', () => uncommitted.delete(tx));
        most = Math.max(most, uncommitted.size);
      }
      return original.apply(this, args);
    });
    const { n } = await install({
      '/bulk-data': bulkIndex(),
      [FILE]: file(jsonLines(manyCards(12 * 750)), {}, 1 << 16),
    });
    put.mockRestore();
    expect(n).toBe(12 * 750);
    expect(most).toBe(WRITES_IN_FLIGHT);
  });

  it('keeps batches at 750 records when one card brings more than a batch of faces', async () => {
    const faces = Array.from({ length: 1600 }, (_, i) => ({ name: `Face ${i}` }));
    const perTransaction = new Map<IDBTransaction, number>();
    const original = IDBObjectStore.prototype.put;
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      perTransaction.set(this.transaction, (perTransaction.get(this.transaction) ?? 0) + 1);
      return original.apply(this, args);
    });
    const { n, reports } = await install({
      '/bulk-data': bulkIndex(),
      [FILE]: file(jsonLines([{ name: 'Many', card_faces: faces }]), {}, 1 << 16),
    });
    put.mockRestore();
    expect(n).toBe(1601);
    expect([...perTransaction.values()]).toEqual([750, 750, 101]);
    expect(reports.filter(([, text]) => text.startsWith('Saving')).map(([, text]) => text)).toEqual([
      'Saving cards… 750 / 1,601',
      'Saving cards… 1,500 / 1,601',
      'Saving cards… 1,601 / 1,601',
    ]);
  });

  it('stops at a batch that fails while later ones are on their way, and keeps the previous catalog', async () => {
    await installFixture();
    const before = await storedKeys();
    // The second of six batches aborts after its puts; the ones handed over after it are then running.
    const transactions = new Set<IDBTransaction>();
    const original = IDBObjectStore.prototype.put;
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      transactions.add(this.transaction);
      const request = original.apply(this, args);
      if (transactions.size === 2) request.onsuccess = () => this.transaction.abort();
      return request;
    });
    const cards = Array.from({ length: 4200 }, (_, i) => ({
      name: `Card ${i}`,
      image_uris: { large: 'https://img.test/x' },
    }));
    await expect(install({ '/bulk-data': bulkIndex(), [FILE]: file(jsonLines(cards), {}, 1 << 16) })).rejects.toThrow(
      /card database/,
    );
    put.mockRestore();
    expect(transactions.size).toBeGreaterThan(2);
    expect(await storedKeys()).toEqual(before);
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).not.toBeNull();
    const db = await new Promise<IDBDatabase>((resolve) => {
      indexedDB.open(CARD_DATABASE_NAME).onsuccess = (event) => resolve((event.target as IDBOpenDBRequest).result);
    });
    expect([...db.objectStoreNames]).toEqual(['cards']);
    db.close();
  });

  const plain = jsonLines(fixtureCards);
  it.each([
    { name: 'gzipped JSON lines', url: FILE, bytes: gzipSync(plain) },
    { name: 'a .gz address whose bytes arrive unpacked', url: FILE, bytes: plain },
    {
      name: 'CR LF line ends and blank lines',
      url: 'https://files.test/o.jsonl',
      bytes: jsonLines(fixtureCards, '\r\n\r\n'),
    },
    {
      name: 'one JSON array',
      url: 'https://files.test/o.json',
      bytes: new TextEncoder().encode(` ${JSON.stringify(fixtureCards, null, 1)}\n`),
    },
    {
      name: 'one gzipped JSON array',
      url: 'https://files.test/o.json.gz',
      bytes: gzipSync(JSON.stringify(fixtureCards)),
    },
    { name: '.gz followed by a query (not gunzipped)', url: 'https://files.test/o.jsonl.gz?v=2', bytes: plain },
  ])('reads $name', async ({ url, bytes }) => {
    for (const size of [1, 7, 1 << 16]) {
      resetCatalog();
      const { n } = await install({
        '/bulk-data': bulkIndex({ jsonl_download_uri: url }),
        [url]: file(bytes, {}, size),
      });
      expect(n).toBe(13);
      expect(await lookupCard('Ice')).toMatchObject({ name: 'Ice', otherFaceName: 'Fire' });
    }
  });

  it.each<{ name: string; headers: Record<string, string>; entry: Record<string, unknown>; at: number[] }>([
    { name: "the answer's length", headers: { 'content-length': '100' }, entry: {}, at: [5 + 30, 65] },
    { name: 'the compressed size', headers: {}, entry: { compressed_size: 100, size: 1 }, at: [35, 65] },
    { name: 'the size', headers: {}, entry: { size: 4000 }, at: [6, 35] },
    { name: 'the assumed 150 MB', headers: {}, entry: {}, at: [5, 5] },
  ])('measures download progress against $name, never past 65', async ({ headers, entry, at }) => {
    const bytes = jsonLines(fixtureCards).slice(0, 2000);
    const body = new Uint8Array(2000).fill(10);
    body.set(bytes.slice(0, bytes.lastIndexOf(10)));
    const { reports } = await install({
      '/bulk-data': bulkIndex({ jsonl_download_uri: 'https://files.test/o.jsonl', ...entry }),
      'https://files.test/o.jsonl': file(body, headers, 50),
    });
    const values = reports.filter(([, text]) => text.startsWith('Downloading card catalog…')).map(([value]) => value);
    expect([values[0], values.at(-1)]).toEqual(at);
    expect(Math.max(...values)).toBeLessThanOrEqual(65);
  });

  it.each<{ name: string; routes: Record<string, Route>; text: string | RegExp }>([
    {
      name: 'a failed index',
      routes: { '/bulk-data': () => json({}, 503) },
      text: 'Card catalog request failed (503).',
    },
    {
      name: 'no Oracle Cards entry',
      routes: { '/bulk-data': () => json({ data: [{ type: 'all_cards' }] }) },
      text: 'The Oracle Cards bulk catalog is unavailable.',
    },
    {
      name: 'an index that is no object',
      routes: { '/bulk-data': () => json([1]) },
      text: 'The Oracle Cards bulk catalog is unavailable.',
    },
    {
      name: 'an entry without address',
      routes: { '/bulk-data': bulkIndex({ jsonl_download_uri: null, download_uri: 5 }) },
      text: 'The Oracle Cards download URL is unavailable.',
    },
    {
      name: 'an address that is no web address',
      routes: { '/bulk-data': bulkIndex({ jsonl_download_uri: 'file:///etc/passwd' }) },
      text: 'The Oracle Cards download URL is unavailable.',
    },
    {
      name: 'a failed download',
      routes: { '/bulk-data': bulkIndex(), [FILE]: () => new Response('', { status: 502 }) },
      text: 'Card database download failed (502).',
    },
    {
      name: 'an empty file',
      routes: { '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(new Uint8Array())) },
      text: NO_CARDS_TEXT,
    },
    {
      name: 'a file of blank lines',
      routes: { '/bulk-data': bulkIndex(), [FILE]: file(gzipSync('\n\r\n\n')) },
      text: NO_CARDS_TEXT,
    },
    {
      name: 'an empty array',
      routes: {
        '/bulk-data': bulkIndex({ jsonl_download_uri: 'https://f.test/a.json' }),
        'https://f.test/a.json': file(new TextEncoder().encode('[]')),
      },
      text: NO_CARDS_TEXT,
    },
    // The JSON reader's and the decompressor's own words never reach the user.
    {
      name: "an index that is a portal's page, not JSON",
      routes: { '/bulk-data': () => new Response('<html>Sign in to the network</html>') },
      text: UNREADABLE_ANSWER_TEXT,
    },
    {
      name: 'a line that is not JSON',
      routes: { '/bulk-data': bulkIndex(), [FILE]: file(gzipSync('{"name":"A"}\n{"name":\n')) },
      text: DAMAGED_FILE_TEXT,
    },
    {
      name: 'an array cut short',
      routes: {
        '/bulk-data': bulkIndex({ jsonl_download_uri: 'https://f.test/a.json' }),
        'https://f.test/a.json': file(new TextEncoder().encode(JSON.stringify(fixtureCards).slice(0, -40))),
      },
      text: DAMAGED_FILE_TEXT,
    },
    {
      name: 'an array with an empty element',
      routes: {
        '/bulk-data': bulkIndex({ jsonl_download_uri: 'https://f.test/a.json' }),
        'https://f.test/a.json': file(new TextEncoder().encode('[{"name":"A"},,{"name":"B"}]')),
      },
      text: DAMAGED_FILE_TEXT,
    },
    {
      name: 'a gzip stream cut in the middle',
      routes: { '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(jsonLines(fixtureCards)).slice(0, 400)) },
      text: DAMAGED_FILE_TEXT,
    },
    {
      name: 'bytes behind a gzip signature that are no gzip stream',
      routes: {
        '/bulk-data': bulkIndex(),
        [FILE]: file(new Uint8Array([0x1f, 0x8b, ...new TextEncoder().encode('not packed at all')])),
      },
      text: DAMAGED_FILE_TEXT,
    },
    // A network failure gets a sentence of ours in place of the web view's ("Load failed").
    {
      name: 'an index request that never reaches the service',
      routes: { '/bulk-data': () => Promise.reject(new TypeError('Load failed')) },
      text: UNREACHABLE_TEXT,
    },
    {
      name: 'a download request that never reaches the service',
      routes: { '/bulk-data': bulkIndex(), [FILE]: () => Promise.reject(new TypeError('Failed to fetch')) },
      text: UNREACHABLE_TEXT,
    },
    {
      name: 'a connection lost in the middle',
      routes: {
        '/bulk-data': bulkIndex(),
        [FILE]: () => new Response(chunkedBody(gzipSync(jsonLines(fixtureCards)), 64, 300)),
      },
      text: UNREACHABLE_TEXT,
    },
  ])('fails on $name and keeps the previous catalog and its marker', async ({ routes, text }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    const before = await storedKeys();
    await expect(install(routes)).rejects.toThrow(text);
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await storedKeys()).toEqual(before);
    expect(await searchCardNames('fire')).toHaveLength(2);

    // Without a previous catalog the marker stays absent.
    resetCatalog();
    await expect(install(routes)).rejects.toThrow(text);
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBeNull();
    expect(await isCatalogInstalled()).toBe(false);
  });

  it('replaces the previous catalog whole when the new one is complete', async () => {
    await installFixture();
    await lookupCard('Mox Pearl');
    const { n } = await install({ '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(jsonLines([delver]))) });
    expect(n).toBe(3);
    expect(await storedKeys()).toEqual([
      'delver of secrets',
      'delver of secrets // insectile aberration',
      'insectile aberration',
    ]);
    fakeCardService({});
    expect(await lookupCard('Mox Pearl')).toBeNull(); // the memo was emptied by the install
  });
});

/** A download whose bytes the test sends (and ends) when it likes, before or after it is asked for. */
function heldFile() {
  let body: ReadableStreamDefaultController<Uint8Array> | undefined;
  const early: Array<Uint8Array | null> = [];
  const pass = (bytes: Uint8Array | null) => (bytes ? body!.enqueue(bytes) : body!.close());
  const route: Route = () =>
    new Response(
      new ReadableStream<Uint8Array>({
        start: (controller) => {
          body = controller;
          early.splice(0).forEach(pass);
        },
      }),
    );
  const send = (bytes: Uint8Array | null) => (body ? pass(bytes) : early.push(bytes));
  return { route, send: (bytes: Uint8Array) => void send(bytes), end: () => void send(null) };
}

const openDatabase = (version?: number, upgrade?: (db: IDBDatabase) => void) =>
  new Promise<IDBDatabase>((resolve, reject) => {
    const open = indexedDB.open(CARD_DATABASE_NAME, version);
    open.onupgradeneeded = () => upgrade?.(open.result);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
const storeNames = async () => {
  const db = await openDatabase();
  const names = [...db.objectStoreNames];
  db.close();
  return names;
};
const liveCount = async () => (await storedKeys()).length;
const markerCount = () => JSON.parse(localStorage.getItem(INSTALL_MARKER_KEY)!).count as number;

/** Whether a staging store holds any card yet. */
async function stagedSome() {
  const db = await openDatabase();
  const staging = [...db.objectStoreNames].find((store) => store.startsWith('cards-staging'));
  const count = staging ? await requestResult(db.transaction(staging).objectStore(staging).count()) : 0;
  db.close();
  return count > 0;
}

/**
 * Holds the first plain open of the card database asked for once armed (a slow database, not one
 * that another connection holds back): the request is made only when the test releases it.
 */
function holdNextPlainOpen() {
  const real = indexedDB.open.bind(indexedDB);
  let armed = false;
  let asked: (() => void) | undefined;
  let released = false;
  const spy = vi.spyOn(indexedDB, 'open');
  spy.mockImplementation((name: string, version?: number) => {
    if (!armed || asked || version !== undefined) return real(name, version);
    const stub = {} as Record<string, unknown>;
    asked = () => {
      const request = real(name);
      Object.defineProperties(stub, {
        result: { get: () => request.result },
        transaction: { get: () => request.transaction },
        error: { get: () => request.error },
      });
      for (const type of ['blocked', 'upgradeneeded', 'success', 'error'])
        request.addEventListener(type, (event) => (stub[`on${type}`] as ((event: Event) => void) | null)?.(event));
    };
    if (released) asked();
    return stub as unknown as IDBOpenDBRequest;
  });
  return {
    arm: () => (armed = true),
    held: () => asked !== undefined,
    restore: () => spy.mockRestore(),
    release: () => {
      released = true;
      asked?.();
    },
  };
}

const manyCards = (n: number, tag = 'x') =>
  Array.from({ length: n }, (_, i) => ({ name: `Card ${tag} ${i}`, image_uris: { large: `https://img.test/${i}` } }));

describe('one install at a time', () => {
  it('refuses a second install in the same page while one runs, and the first completes', async () => {
    const held = heldFile();
    fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: held.route });
    const first = installCardCatalog(() => undefined);
    const second = installCardCatalog(() => undefined);
    await expect(second).rejects.toThrow(BUSY_TEXT);
    held.send(gzipSync(jsonLines(fixtureCards)));
    held.end();
    expect(await first).toBe(13);
    expect(markerCount()).toBe(await liveCount());
  });

  it("refuses an install while another page of the profile holds the install's lock", async () => {
    let release!: () => void;
    const held = new Set<string>();
    const locks = {
      async request(name: string, options: unknown, callback: (lock: { name: string } | null) => unknown) {
        if (held.has(name)) return callback(null);
        held.add(name);
        try {
          return await callback({ name });
        } finally {
          held.delete(name);
        }
      },
    };
    vi.stubGlobal('navigator', { ...navigator, locks });
    const otherPage = locks.request(INSTALL_LOCK, {}, () => new Promise<void>((resolve) => (release = resolve)));
    const fetch = fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(jsonLines(fixtureCards))) });
    await expect(installCardCatalog(() => undefined)).rejects.toThrow(BUSY_TEXT);
    expect(fetch).not.toHaveBeenCalled();
    release();
    await otherPage;
    expect(await installCardCatalog(() => undefined)).toBe(13);
  });

  // What another page's install does to the database at an unlucky moment (where no lock keeps it
  // out): the install must notice that its version change did not run and say so.
  it.each<{ name: string; at: RegExp; meddle: (version: number) => Promise<void> }>([
    {
      name: "another install's clean-up drops the staging store while batches are written",
      at: /^Saving cards… 750 \//,
      meddle: async (version) => {
        const db = await openDatabase(version + 1, (upgraded) => {
          for (const store of [...upgraded.objectStoreNames])
            if (store.startsWith('cards-staging')) upgraded.deleteObjectStore(store);
        });
        db.close();
      },
    },
    {
      name: 'another install makes its staging store just before the swap',
      at: /^Saving cards… 1,500 \//,
      meddle: async (version) =>
        (await openDatabase(version + 1, (upgraded) => upgraded.createObjectStore('cards-staging-other'))).close(),
    },
    {
      name: 'another install moves the database two versions on just before the swap',
      at: /^Saving cards… 1,500 \//,
      meddle: async (version) => (await openDatabase(version + 2)).close(),
    },
  ])('fails and keeps the previous catalog when $name', async ({ at, meddle }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    const before = await storedKeys();
    fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: file(jsonLines(manyCards(1500)), {}, 1 << 16) });
    const current = await openDatabase();
    current.close();
    // The install's staging store comes with the next version; the meddling starts at once, as the
    // other page's would, ahead of the install's next step.
    let meddling: Promise<void> | undefined;
    const running = installCardCatalog((_, text) => {
      if (at.test(text) && !meddling) meddling = meddle(current.version + 1);
    });
    await expect(running).rejects.toThrow(CHANGED_ELSEWHERE_TEXT);
    await meddling;
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await storedKeys()).toEqual(before);
    expect(await isCatalogInstalled()).toBe(true);
  });
});

describe('the swap and its marker', () => {
  const deleteDatabase = () =>
    new Promise((resolve) => {
      indexedDB.deleteDatabase(CARD_DATABASE_NAME).onsuccess = resolve;
    });

  it.each([
    { name: 'over a previous catalog', previous: true },
    { name: 'with no catalog before', previous: false },
  ])('fails when storage has no room for the marker, $name, and nothing new goes live', async ({ previous }) => {
    if (previous) await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    const before = previous ? await storedKeys() : [];
    const original = Storage.prototype.setItem;
    const full = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
      if (key === INSTALL_MARKER_KEY) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      original.call(this, key, value);
    });
    await expect(install({ '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(jsonLines([delver]))) })).rejects.toThrow(
      MARKER_FAILED_TEXT,
    );
    full.mockRestore();
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await storedKeys()).toEqual(before);
    expect(await storeNames()).toEqual(['cards']);
    // The first-start dialog comes back exactly when no catalog is live.
    expect(await isCatalogInstalled()).toBe(previous);
  });

  // Each case reaches one check of the swap, which must refuse it: nothing of the staging store goes
  // live, and the marker is what it was.
  it.each<{ name: string; at: RegExp; meddle: () => Promise<unknown>; kept: boolean; text: string }>([
    {
      // The database goes between the last commit and the swap (as when the profile's data is
      // cleared): the swap would otherwise create a new database without the staging store.
      name: 'the staging store is gone when the swap runs',
      at: /^Saving cards… 1,500 \//,
      meddle: deleteDatabase,
      kept: false,
      text: CHANGED_ELSEWHERE_TEXT,
    },
    {
      name: 'the staging store lost a record that was stored in it',
      at: /^Saving cards… 750 \//,
      meddle: async () => {
        const db = await openDatabase();
        const staging = [...db.objectStoreNames].find((store) => store.startsWith('cards-staging'))!;
        const tx = db.transaction(staging, 'readwrite');
        tx.objectStore(staging).delete('card x 0');
        await new Promise((resolve) => (tx.oncomplete = resolve));
        db.close();
      },
      kept: true,
      // No other install ran: what went wrong is the new catalog itself.
      text: INCOMPLETE_CATALOG_TEXT,
    },
  ])('refuses the swap when $name', async ({ at, meddle, kept, text }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    const before = await storedKeys();
    fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: file(jsonLines(manyCards(1500)), {}, 1 << 16) });
    let meddling: Promise<unknown> | undefined;
    const running = installCardCatalog((_, status) => {
      if (at.test(status) && !meddling) meddling = meddle();
    });
    await expect(running).rejects.toThrow(text);
    await meddling;
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await storedKeys()).toEqual(kept ? before : []);
    expect(await storeNames()).toEqual(['cards']);
  });
});

describe('an install that stalls or is cancelled', () => {
  const TIMEOUT = 20_000;
  const never: Route = () => new Promise<Response>(() => undefined);

  it.each<{ name: string; routes: () => Record<string, Route>; sent?: Uint8Array }>([
    { name: 'the index never answers', routes: () => ({ '/bulk-data': never }) },
    { name: 'the file never answers', routes: () => ({ '/bulk-data': bulkIndex(), [FILE]: never }) },
    {
      name: 'the file sends its headers and then nothing',
      routes: () => ({ '/bulk-data': bulkIndex(), [FILE]: heldFile().route }),
    },
    {
      name: 'the file stops halfway',
      routes: () => {
        const held = heldFile();
        return {
          '/bulk-data': bulkIndex(),
          [FILE]: (url) => {
            const answer = held.route(url);
            held.send(gzipSync(jsonLines(fixtureCards)).slice(0, 200));
            return answer;
          },
        };
      },
    },
  ])('gives up with its text when $name for the stall time', async ({ routes }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      fakeCardService(routes());
      let settled = false;
      const running = installCardCatalog(() => undefined);
      running.then(
        () => (settled = true),
        () => (settled = true),
      );
      await vi.advanceTimersByTimeAsync(TIMEOUT - 1);
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      vi.useRealTimers();
      // Given up at the stall time; the answer comes once the staging store is dropped.
      await expect(running).rejects.toThrow(stalledText(TIMEOUT));
      expect(stalledText(TIMEOUT)).toMatch(/20 seconds/);
    } finally {
      vi.useRealTimers();
    }
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await searchCardNames('fire')).toHaveLength(2);
  });

  // Another connection that does not let go when asked holds back a version change of the install
  // for good: the making of its staging store (open before the install starts), or its swap (open
  // once the last batch is stored).
  const stops: Array<{ how: string; stop: (cancel: AbortController) => Promise<unknown>; failure: unknown }> = [
    {
      how: 'gives up at the stall time',
      stop: () => vi.advanceTimersByTimeAsync(1),
      failure: expect.objectContaining({ message: databaseStalledText(TIMEOUT) }),
    },
    {
      how: 'ends at once when cancelled',
      stop: async (cancel) => {
        cancel.abort();
        await vi.advanceTimersByTimeAsync(0);
      },
      failure: expect.objectContaining({ name: 'AbortError' }),
    },
  ];
  it.each(
    [
      { change: 'making the staging store', from: /^Preparing/ },
      { change: 'swapping the new catalog in', from: /^Saving cards… 13 \/ 13/ },
    ].flatMap((held) => stops.map((stop) => ({ ...held, ...stop }))),
  )('with the database holding back $change, $how and lets the next install run', async ({ from, stop, failure }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    const before = await storedKeys();
    // Without a handler for the request to let go, the connection stays open.
    let holder = from.source.startsWith('^Preparing') ? indexedDB.open(CARD_DATABASE_NAME) : undefined;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(jsonLines(fixtureCards))) });
      const cancel = new AbortController();
      let outcome: unknown;
      let arrived = false;
      const progress = (_: number, text: string) => {
        if (!from.test(text)) return;
        arrived = true;
        holder ??= indexedDB.open(CARD_DATABASE_NAME);
      };
      let swaps = 0;
      installCardCatalog(progress, { signal: cancel.signal, onSwap: () => swaps++ }).then(
        (n) => (outcome = n),
        (error: unknown) => (outcome = error),
      );
      // The database answers on turns of the event loop that the fake clock does not give.
      const turnsUntil = async (done: () => boolean) => {
        for (let turns = 0; turns < 10_000 && !done(); turns++) await new Promise((resolve) => setImmediate(resolve));
      };
      // The install waits for the change: the only timer left is its stall time.
      await turnsUntil(() => arrived && vi.getTimerCount() === 1);
      await vi.advanceTimersByTimeAsync(TIMEOUT - 1);
      await turnsUntil(() => outcome !== undefined);
      expect(outcome).toBeUndefined();
      await stop(cancel);
      await turnsUntil(() => outcome !== undefined);
      expect(outcome).toEqual(failure);
      // A swap given up before it began never went live: the dialog may still be closed.
      expect(swaps).toBe(0);
    } finally {
      vi.useRealTimers();
    }
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    // No install is left running. Once the other connection lets go, the change that was given up
    // makes nothing, what the install left is dropped, and the next install runs.
    holder!.result.close();
    await vi.waitFor(async () => expect(await storeNames()).toEqual(['cards']));
    expect(await storedKeys()).toEqual(before);
    expect((await installFixture()).n).toBe(13);
    expect(await storeNames()).toEqual(['cards']);
  });

  // The install fails or is cancelled once its staging store holds cards; another connection that
  // does not let go then holds back the version change that drops the staging store.
  it.each<{ how: string; stop: (cancel: AbortController) => Promise<unknown>; failure: unknown }>([
    {
      how: 'a cancel ends the install at once',
      stop: async (cancel) => {
        cancel.abort();
        await vi.advanceTimersByTimeAsync(0);
      },
      failure: expect.objectContaining({ name: 'AbortError' }),
    },
    {
      how: 'the stall time ends the install with its text',
      stop: () => vi.advanceTimersByTimeAsync(1),
      failure: expect.objectContaining({ message: stalledText(TIMEOUT) }),
    },
  ])('with the database holding back the drop of the staging store, $how', async ({ stop, failure }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    const before = await storedKeys();
    const plain = 'https://files.test/oracle-cards.jsonl';
    const held = heldFile();
    fakeCardService({ '/bulk-data': bulkIndex({ jsonl_download_uri: plain }), [plain]: held.route });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let holder: IDBOpenDBRequest | undefined;
    try {
      const cancel = new AbortController();
      let outcome: unknown;
      installCardCatalog(() => undefined, { signal: cancel.signal }).then(
        (n) => (outcome = n),
        (error: unknown) => (outcome = error),
      );
      // A batch of the file arrives, and then nothing.
      held.send(jsonLines(manyCards(1000)));
      const turn = () => new Promise((resolve) => setImmediate(resolve));
      const staged = async () => {
        const db = await openDatabase();
        const staging = [...db.objectStoreNames].find((store) => store.startsWith('cards-staging'));
        const count = staging ? await requestResult(db.transaction(staging).objectStore(staging).count()) : 0;
        db.close();
        return count;
      };
      for (let turns = 0; turns < 10_000 && (await staged()) < 750; turns++) await turn();
      // Without a handler for the request to let go, the connection stays open.
      holder = indexedDB.open(CARD_DATABASE_NAME);
      for (let turns = 0; turns < 10_000 && holder.readyState !== 'done'; turns++) await turn();
      await vi.advanceTimersByTimeAsync(TIMEOUT - 1);
      expect(outcome).toBeUndefined();
      await stop(cancel);
      for (let turns = 0; turns < 10_000 && outcome === undefined; turns++) await turn();
      expect(outcome).toEqual(failure);
    } finally {
      vi.useRealTimers();
    }
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    // Once the other connection lets go, the staging store is dropped and the next install runs.
    holder!.result.close();
    await vi.waitFor(async () => expect(await storeNames()).toEqual(['cards']));
    expect(await storedKeys()).toEqual(before);
    expect((await installFixture()).n).toBe(13);
  });

  it('ends at once when cancelled while the drop of its staging store is slow, and lets the next install run', async () => {
    const plain = 'https://files.test/oracle-cards.jsonl';
    const held = heldFile();
    fakeCardService({ '/bulk-data': bulkIndex({ jsonl_download_uri: plain }), [plain]: held.route });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const opening = holdNextPlainOpen();
    try {
      const cancel = new AbortController();
      let outcome: unknown;
      installCardCatalog(() => undefined, { signal: cancel.signal }).then(
        (n) => (outcome = n),
        (error: unknown) => (outcome = error),
      );
      held.send(jsonLines(manyCards(1000)));
      const turn = () => new Promise((resolve) => setImmediate(resolve));
      for (let turns = 0; turns < 10_000 && !(await stagedSome()); turns++) await turn();
      // Once the staging store holds cards, the cancel: the drop's first step is held, with
      // nothing holding back a version change, and no time passes on the clock.
      opening.arm();
      cancel.abort();
      for (let turns = 0; turns < 10_000 && outcome === undefined; turns++) await turn();
      expect(opening.held()).toBe(true);
      expect(outcome).toEqual(expect.objectContaining({ name: 'AbortError' }));
      vi.useRealTimers();
      // The next install runs while the drop is still on its way, and the drop then finds nothing.
      expect((await installFixture()).n).toBe(13);
      opening.release();
      await vi.waitFor(async () => expect(await storeNames()).toEqual(['cards']));
      expect(await liveCount()).toBe(13);
    } finally {
      vi.useRealTimers();
      opening.restore();
    }
  });

  it('counts the stall time from when its request is sent, not from its wait behind card look-ups', async () => {
    fakeClockPastQueue();
    try {
      configureCardService({ requestInterval: 100 });
      const fetch = fakeCardService({
        '/bulk-data': bulkIndex(),
        [FILE]: file(gzipSync(jsonLines(fixtureCards))),
        '/cards/named': () => json({}),
      });
      // A deck list on screen with nothing installed: 30 s of look-ups queued ahead of the install.
      const lookups = Array.from({ length: 300 }, (_, i) =>
        cardServiceRequest(`${API}/cards/named?exact=${i}`, 'application/json'),
      );
      const install = installCardCatalog(() => undefined);
      let failure: unknown;
      install.catch((error: unknown) => (failure = error));
      await vi.advanceTimersByTimeAsync(30_000);
      expect(failure).toBeUndefined();
      expect(fetch).toHaveBeenLastCalledWith(`${API}/bulk-data`, expect.anything());
      await vi.advanceTimersByTimeAsync(100);
      expect(fetch).toHaveBeenLastCalledWith(FILE, expect.anything());
      vi.useRealTimers();
      expect(await install).toBe(13);
      await Promise.all(lookups);
    } finally {
      vi.useRealTimers();
    }
  });

  it('waits as long as bytes keep coming, however slowly', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const held = heldFile();
      fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: held.route });
      const bytes = gzipSync(jsonLines(fixtureCards));
      const install = installCardCatalog(() => undefined);
      for (let at = 0; at < bytes.length; at += 300) {
        await vi.advanceTimersByTimeAsync(TIMEOUT - 1000);
        held.send(bytes.slice(at, at + 300));
      }
      held.end();
      await vi.advanceTimersByTimeAsync(0);
      vi.useRealTimers();
      expect(await install).toBe(13);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each<{ name: string; at: RegExp }>([
    { name: 'while the file arrives', at: /^Downloading card catalog…/ },
    { name: 'while cards are saved', at: /^Saving cards… 750 / },
  ])('keeps the previous catalog when cancelled $name, and the next install runs', async ({ at }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    const before = await storedKeys();
    const bytes = jsonLines(manyCards(3000));
    fakeCardService({ '/bulk-data': bulkIndex(), [FILE]: file(bytes, {}, 1 << 14) });
    const cancel = new AbortController();
    const texts: string[] = [];
    const running = installCardCatalog(
      (_, text) => {
        texts.push(text);
        if (at.test(text)) cancel.abort();
      },
      { signal: cancel.signal },
    );
    await expect(running).rejects.toMatchObject({ name: 'AbortError' });
    expect(texts.filter((text) => at.test(text))).toHaveLength(1);
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await storedKeys()).toEqual(before);
    expect(await storeNames()).toEqual(['cards']);
    expect((await install({ '/bulk-data': bulkIndex(), [FILE]: file(bytes, {}, 1 << 14) })).n).toBe(3000);
  });
});

describe('a download that arrives faster than the store takes it', () => {
  const MEGABYTE = 1_048_576;
  const card = JSON.stringify({ ...(fixtureCards[0] as object), name: 'Filler', oracle_text: 'x'.repeat(2000) }) + '\n';
  const chunk = new TextEncoder().encode(card.repeat(Math.ceil(MEGABYTE / card.length)));

  it('takes no more from the network than the unread limit beyond what the reading took', async () => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    // A connection that does not let go keeps the staging store from being made: the reading stops
    // at its first batch, behind a store slower than any network.
    const holder = await openDatabase();
    holder.onversionchange = () => undefined;
    const ceiling = 4 * UNREAD_LIMIT;
    let pulled = 0;
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (pulled >= ceiling) return controller.close();
        pulled += chunk.length;
        controller.enqueue(chunk.slice());
      },
    });
    fakeCardService({
      '/bulk-data': bulkIndex({ jsonl_download_uri: 'https://files.test/o.jsonl' }),
      'https://files.test/o.jsonl': () => new Response(body),
    });
    const cancel = new AbortController();
    const running = installCardCatalog(() => undefined, { signal: cancel.signal });
    running.catch(() => undefined);
    // Let the download run until it asks for nothing more.
    for (let idle = 0; idle < 50 && pulled < ceiling;) {
      const before = pulled;
      await new Promise((resolve) => setImmediate(resolve));
      idle = pulled === before ? idle + 1 : 0;
    }
    // The reading took one batch of cards and a few chunks on their way through it.
    expect(pulled).toBeLessThanOrEqual(UNREAD_LIMIT + 750 * card.length + 4 * chunk.length);
    cancel.abort();
    holder.close();
    await expect(running).rejects.toMatchObject({ name: 'AbortError' });
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await searchCardNames('fire')).toHaveLength(2);
  });

  // A file that never ends: an empty list followed by blanks, 17 MB of them.
  const endless = () => {
    const bytes = new Uint8Array(17 * MEGABYTE).fill(32);
    bytes.set([91, 93]);
    return bytes;
  };
  it.each<{ name: string; size: number; text: string }>([
    { name: 'far past a small announced size', size: 1000, text: tooLargeText(UNREAD_LIMIT) },
    { name: 'within four times the announced size', size: 5 * MEGABYTE, text: NO_CARDS_TEXT },
  ])('fails a download that grows $name with its text, keeping the previous catalog', async ({ size, text }) => {
    await installFixture();
    const marker = localStorage.getItem(INSTALL_MARKER_KEY);
    await expect(
      install({
        '/bulk-data': bulkIndex({ jsonl_download_uri: undefined, download_uri: 'https://files.test/o.json', size }),
        'https://files.test/o.json': file(endless(), {}, MEGABYTE),
      }),
    ).rejects.toThrow(text);
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBe(marker);
    expect(await searchCardNames('fire')).toHaveLength(2);
  });
});

describe('install progress', () => {
  it('moves on from the download once the file is here, then reports every batch as it is stored', async () => {
    const original = IDBObjectStore.prototype.put;
    let puts = 0;
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      puts++;
      return original.apply(this, args);
    });
    const cards = manyCards(6000);
    const bytes = gzipSync(jsonLines(cards));
    fakeCardService({
      '/bulk-data': bulkIndex(),
      [FILE]: file(bytes, { 'content-length': String(bytes.length) }, 4096),
    });
    const reports: Array<{ value: number; text: string; puts: number }> = [];
    await installCardCatalog((value, text) => reports.push({ value, text, puts }));
    put.mockRestore();
    const preparing = reports.findIndex(({ text }) => text.startsWith('Preparing'));
    const before = reports.slice(0, preparing);
    const after = reports.slice(preparing + 1);
    expect(before.filter(({ text }) => text.startsWith('Downloading card catalog'))).toHaveLength(
      Math.ceil(bytes.length / 4096),
    );
    expect(before.at(-1)).toMatchObject({ value: 65 });
    // The file was all here while most of its cards were still to be stored, and the status said so.
    expect(reports[preparing].puts).toBeLessThan(cards.length);
    expect(after.some(({ text }) => text.startsWith('Downloading'))).toBe(false);
    // Every batch is told once stored, counting up; the total is named once every card is read.
    const saving = after.filter(({ text }) => text.startsWith('Saving'));
    expect(saving.map(({ text }) => Number(text.match(/… ([\d,]+)/)![1].replace(/,/g, '')))).toEqual(
      Array.from({ length: 8 }, (_, i) => (i + 1) * 750),
    );
    expect(saving.at(-1)!.text).toBe('Saving cards… 6,000 / 6,000');
    expect(saving.map(({ value }) => value)).toEqual([...saving.map(({ value }) => value)].sort((x, y) => x - y));
  });
});

describe('isCatalogInstalled', () => {
  it('is false without a marker, and for a marker whose database is empty or gone', async () => {
    expect(await isCatalogInstalled()).toBe(false);
    localStorage.setItem(INSTALL_MARKER_KEY, '{"version":"x","count":3}');
    expect(await isCatalogInstalled()).toBe(false);
    await installFixture();
    expect(await isCatalogInstalled()).toBe(true);
    await new Promise((resolve) => {
      indexedDB.deleteDatabase(CARD_DATABASE_NAME).onsuccess = resolve;
    });
    expect(await isCatalogInstalled()).toBe(false);
  });
});

describe('lookupCard', () => {
  const named =
    (card: unknown): Route =>
    () =>
      json(card);

  it('answers an override first, then the memo, then the local catalog, then the card service', async () => {
    await installFixture();
    const fetch = fakeCardService({
      '/cards/named': named({ ...noImage, image_uris: { normal: 'https://img.test/normal/mox.jpg' } }),
    });

    await setArtworkOverride('Lightning Bolt', {
      ...(await lookupCard('Fire'))!,
      imageUrl: 'https://img.test/normal/chosen.jpg',
    });
    expect((await lookupCard('LIGHTNING BOLT'))?.imageUrl).toBe('https://img.test/large/chosen.jpg');

    // The local record has an image: no request; its image is made large.
    expect(await lookupCard('insectile aberration')).toMatchObject({
      name: 'Insectile Aberration',
      otherFaceImageUrl: 'https://img.test/large/delver-front.jpg',
    });
    // The local record has none: the card service is asked, once, under the name as asked.
    const [first, second] = await Promise.all([lookupCard('Mox Pearl'), lookupCard('mox pearl')]);
    expect(first).toBe(second);
    expect(first).toMatchObject({ nameLower: 'mox pearl', imageUrl: 'https://img.test/normal/mox.jpg' });
    expect(await lookupCard('MOX PEARL')).toBe(first);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(String(fetch.mock.calls[0][0])).toBe(`${API}/cards/named?exact=Mox%20Pearl`);
  });

  it.each([
    { name: 'the request fails', route: (() => Promise.reject(new TypeError('offline'))) as Route },
    { name: 'the card service answers 500', route: (() => json({}, 500)) as Route },
  ])('falls back to the local record without image when $name', async ({ route }) => {
    await installFixture();
    fakeCardService({ '/cards/named': route });
    expect(await lookupCard('Mox Pearl')).toMatchObject({ name: 'Mox Pearl', imageUrl: null, manaCost: '{0}' });
  });

  it('asks the card service when nothing is installed, and remembers "not found" as null', async () => {
    const fetch = fakeCardService({ '/cards/named': () => json({ object: 'error' }, 404) });
    expect(await lookupCard('Nonexistent Card')).toBeNull();
    expect(await lookupCard('Nonexistent Card')).toBeNull();
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('spaces the requests to the card service', async () => {
    fakeClockPastQueue();
    try {
      configureCardService({ requestInterval: 100 });
      const fetch = fakeCardService({ '/cards/named': () => json({}, 404) });
      const lookups = ['A', 'B', 'C'].map((name) => lookupCard(name));
      await vi.advanceTimersByTimeAsync(0);
      expect(fetch).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(99);
      expect(fetch).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(fetch).toHaveBeenCalledTimes(2);
      await vi.advanceTimersByTimeAsync(100);
      expect(fetch).toHaveBeenCalledTimes(3);
      await Promise.all(lookups);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('searchCardNames', () => {
  it('returns records whose key begins with the trimmed query, in key order, up to the limit', async () => {
    await installFixture();
    const names = (list: { name: string }[]) => list.map((card) => card.name);
    expect(names(await searchCardNames('  Light'))).toEqual([
      'Light Up the Stage',
      'Lighthouse Chronologist',
      'Lightmine Field',
      'Lightning Bolt',
      'Lightning Helix',
    ]);
    expect(names(await searchCardNames('LIGHTN', 1))).toEqual(['Lightning Bolt']);
    expect(await searchCardNames('   ')).toEqual([]);
    expect(await searchCardNames('zz')).toEqual([]);
  });

  it('passes over stored records that are not catalog cards, still filling the limit', async () => {
    await installFixture();
    const db = await openDatabase();
    const tx = db.transaction('cards', 'readwrite');
    const store = tx.objectStore('cards');
    for (const damaged of [
      { nameLower: 'light a', name: { text: 'Light A' } },
      { nameLower: 'light b' },
      { nameLower: 'light c', name: 'Light C', colorIdentity: null },
      { nameLower: 'lighta', name: 'x', manaCost: '', typeLine: '', oracleText: 7 },
    ])
      store.put(damaged);
    await new Promise((resolve) => (tx.oncomplete = resolve));
    db.close();
    const found = await searchCardNames('light', 3);
    expect(found.map((card) => card.name)).toEqual([
      'Light Up the Stage',
      'Lighthouse Chronologist',
      'Lightmine Field',
    ]);
  });

  it('stops at 12 by default', async () => {
    const cards = Array.from({ length: 20 }, (_, i) => ({ name: `Light ${String(i).padStart(2, '0')}` }));
    await install({ '/bulk-data': bulkIndex(), [FILE]: file(gzipSync(jsonLines(cards))) });
    const found = await searchCardNames('light');
    expect(found.map((card) => card.nameLower)).toEqual(cards.slice(0, 12).map((card) => card.name.toLowerCase()));
  });

  it('opens no database when nothing is installed', async () => {
    const open = vi.spyOn(indexedDB, 'open');
    expect(await searchCardNames('light')).toEqual([]);
    expect(open).not.toHaveBeenCalled();
  });
});

describe('fetchPrintings', () => {
  const printing = (i: number, extra: Record<string, unknown> = {}) => ({
    ...lightCards[0],
    id: `print-${i}`,
    set: 'set',
    set_name: `Set ${i}`,
    collector_number: String(i),
    released_at: '2020-01-02',
    artist: 'A',
    ...extra,
  });

  it('follows the pages until 500 printings are listed, testing the cap before each page', async () => {
    let pages = 0;
    const page = (url: URL) => {
      pages++;
      const n = Number(url.searchParams.get('page') ?? '1');
      return json({
        data: Array.from({ length: 175 }, (_, i) => printing(n * 1000 + i)),
        has_more: true,
        next_page: `${API}/cards/search?page=${n + 1}`,
      });
    };
    const fetch = fakeCardService({ '/cards/search': page });
    const list = await fetchPrintings('Lightning Bolt');
    expect(list).toHaveLength(525);
    expect(pages).toBe(3);
    expect(String(fetch.mock.calls[0][0])).toBe(
      `${API}/cards/search?order=released&unique=prints&q=!%22Lightning%20Bolt%22`,
    );
    expect(list[0]).toMatchObject({
      nameLower: 'lightning bolt',
      printingId: 'print-1000',
      setCode: 'SET',
      setName: 'Set 1000',
      collectorNumber: '1000',
    });
  });

  it('keeps only printings with an image and set details, filling missing details', async () => {
    fakeCardService({
      '/cards/search': () =>
        json({
          has_more: false,
          next_page: `${API}/never`,
          data: [
            printing(1, { image_uris: undefined }),
            printing(2, { set: undefined }),
            printing(3, { id: undefined }),
            printing(4, { set_name: '' }),
            printing(5, { collector_number: undefined, released_at: undefined, artist: undefined }),
            'junk',
          ],
        }),
    });
    expect(await fetchPrintings('Lightning Bolt')).toEqual([
      expect.objectContaining({ printingId: 'print-5', collectorNumber: '', releasedAt: '', artist: 'Unknown artist' }),
    ]);
  });

  it.each<{ name: string; answer: Route; text: string }>([
    { name: 'a 404', answer: () => json({ object: 'error' }, 404), text: 'No printings found for this card.' },
    {
      name: 'an empty list',
      answer: () => json({ data: [], has_more: false }),
      text: 'No printings found for this card.',
    },
    { name: 'a 429', answer: () => json({}, 429), text: 'Artwork request failed (429).' },
    // Neither is "no printings": the card service did not say.
    {
      name: "a portal's page, not JSON",
      answer: () => new Response('<html>Sign in</html>'),
      text: UNREADABLE_ANSWER_TEXT,
    },
    {
      name: 'an object without its list',
      answer: () => json({ object: 'list', has_more: false }),
      text: UNREADABLE_ANSWER_TEXT,
    },
    { name: 'null', answer: () => json(null), text: UNREADABLE_ANSWER_TEXT },
  ])('fails with its text on $name', async ({ answer, text }) => {
    fakeCardService({ '/cards/search': answer });
    const failure = await fetchPrintings('X').catch((error: unknown) => error);
    expect(failure).toEqual(new Error(text));
  });

  it('keeps the printings of earlier pages when a later page answers 404', async () => {
    fakeCardService({
      '/cards/search': () => json({ data: [printing(1), printing(2)], has_more: true, next_page: `${API}/more` }),
      '/more': () => json({ object: 'error' }, 404),
    });
    expect((await fetchPrintings('X')).map((card) => card.printingId)).toEqual(['print-1', 'print-2']);
  });

  it("says the card service could not be reached, not the engine's words, when the request fails on the network", async () => {
    fakeCardService({ '/cards/search': () => Promise.reject(new TypeError('Failed to fetch')) });
    await expect(fetchPrintings('X')).rejects.toThrow(UNREACHABLE_TEXT);
  });

  it('gives up on a page the card service never answers, with its text', async () => {
    fakeClockPastQueue();
    try {
      fakeCardService({ '/cards/search': () => new Promise<Response>(() => undefined) });
      const printings = fetchPrintings('X');
      const failed = expect(printings).rejects.toThrow(
        'The card service did not answer within 10 seconds. Check the connection and try again.',
      );
      await vi.advanceTimersByTimeAsync(10_000);
      await failed;
    } finally {
      vi.useRealTimers();
    }
  });

  it('stops following a service that keeps answering empty pages', async () => {
    const fetch = fakeCardService({
      '/cards/search': () => json({ data: [], has_more: true, next_page: `${API}/cards/search?again` }),
    });
    await expect(fetchPrintings('X')).rejects.toThrow('No printings found for this card.');
    expect(fetch.mock.calls.length).toBeLessThanOrEqual(50);
  });
});

describe('setArtworkOverride', () => {
  it('stores and removes the choice, forgets the memo and announces the lower-case name', async () => {
    fakeCardService({ '/cards/named': () => json(fireIce) });
    const events: unknown[] = [];
    window.addEventListener(ARTWORK_CHANGED_EVENT, (event) => events.push((event as CustomEvent).detail));
    const standard = await lookupCard('Fire // Ice');
    const chosen = { ...standard!, printingId: 'other', imageUrl: 'https://img.test/large/other.jpg' };

    await setArtworkOverride('Fire // Ice', chosen);
    expect(await lookupCard('fire // ice')).toEqual(chosen);
    await setArtworkOverride('FIRE // ICE', null);
    expect(await lookupCard('Fire // Ice')).toEqual(standard);
    expect(events).toEqual(['fire // ice', 'fire // ice']);
    expect(JSON.parse(localStorage.getItem(ARTWORK_OVERRIDES_KEY)!)).toEqual({});
  });

  it('treats unreadable stored text as no overrides and replaces it, keeping odd names as plain keys', async () => {
    fakeCardService({ '/cards/named': () => json({}, 404) });
    localStorage.setItem(ARTWORK_OVERRIDES_KEY, '{not json');
    expect(await lookupCard('constructor')).toBeNull();
    const card = {
      ...(await (async () => {
        fakeCardService({ '/cards/named': () => json(noImage) });
        return lookupCard('Mox Pearl');
      })())!,
    };
    await setArtworkOverride('__proto__', card);
    expect(Object.keys(JSON.parse(localStorage.getItem(ARTWORK_OVERRIDES_KEY)!))).toEqual(['__proto__']);
    expect(await lookupCard('__proto__')).toEqual(card);
    expect(localStorage.getItem(ARTWORK_OVERRIDES_BACKUP_KEY)).toBe('{not json');
  });

  it.each([
    { name: 'a cut-off text', text: '{"bolt": {"name": "Lightning Bo' },
    { name: 'a list', text: '[1, 2]' },
    { name: 'an entry that is no card', text: '{"bolt": {"name": 7}}' },
  ])('keeps $name under the backup key before a choice is written over it', async ({ text }) => {
    localStorage.setItem(ARTWORK_OVERRIDES_KEY, text);
    await setArtworkOverride('Fire // Ice', toCatalogCard(fireIce));
    expect(localStorage.getItem(ARTWORK_OVERRIDES_BACKUP_KEY)).toBe(text);
    expect(Object.keys(JSON.parse(localStorage.getItem(ARTWORK_OVERRIDES_KEY)!))).toEqual(['fire // ice']);
  });

  // Damaged a second time while the backup key still holds the first damage, as the platform's own
  // records: the older copy goes to the backup database, then the newer takes the key. (Each row's
  // damage is its own text: how a text was kept is remembered for the page's life.)
  it.each([
    {
      name: 'moves the older copy to the backup database and saves the choice',
      damage: '{"bolt": ',
      database: true,
      held: [[ARTWORK_OVERRIDES_BACKUP_KEY, 'an earlier damaged copy']],
      backup: '{"bolt": ',
    },
    {
      name: 'refuses the choice and changes nothing when the older copy can be kept nowhere',
      damage: '{"helix": ',
      database: false,
      held: [],
      backup: 'an earlier damaged copy',
    },
  ])('with damaged choices over an older damaged copy, $name', async ({ damage, database, held, backup }) => {
    const factory = indexedDB;
    if (!database) vi.stubGlobal('indexedDB', undefined);
    localStorage.setItem(ARTWORK_OVERRIDES_KEY, damage);
    localStorage.setItem(ARTWORK_OVERRIDES_BACKUP_KEY, 'an earlier damaged copy');
    const choosing = setArtworkOverride('Fire // Ice', toCatalogCard(fireIce));
    if (database) await choosing;
    else await expect(choosing).rejects.toThrow(UNKEPT_SAVE_TEXT);
    vi.unstubAllGlobals();
    expect((await keptTexts(factory)).map(({ key, text }) => [key, text])).toEqual(held);
    expect(localStorage.getItem(ARTWORK_OVERRIDES_BACKUP_KEY)).toBe(backup);
    const stored = localStorage.getItem(ARTWORK_OVERRIDES_KEY)!;
    if (database) expect(Object.keys(JSON.parse(stored))).toEqual(['fire // ice']);
    else expect(stored).toBe(damage);
  });

  it('writes over sound choices without keeping a copy', async () => {
    await setArtworkOverride('Fire // Ice', toCatalogCard(fireIce));
    await setArtworkOverride('Fire // Ice', null);
    expect(localStorage.getItem(ARTWORK_OVERRIDES_BACKUP_KEY)).toBeNull();
  });
});
