// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { gzipSync } from 'node:zlib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fixtureCards, noImage } from './fixtures';
import { installCardCatalog } from './installCardCatalog';
import { RETRY_PAUSE_MS } from './lookupCard';
import { LOOKUPS_SLOW_MS, LOOKUPS_WAIT_LIMIT_MS, lookupCards } from './lookupCards';
import { setArtworkOverride } from './setArtworkOverride';
import { configureCardService } from './settings';
import { chunkedBody, fakeCardService, fakeClockPastQueue, json, jsonLines, resetCatalog } from './testing';

const FILE = 'https://files.test/oracle-cards.jsonl.gz';

async function installFixture() {
  fakeCardService({
    '/bulk-data': () => json({ data: [{ type: 'oracle_cards', jsonl_download_uri: FILE, updated_at: 'x' }] }),
    [FILE]: () => new Response(chunkedBody(gzipSync(jsonLines(fixtureCards)))),
  });
  await installCardCatalog(() => undefined);
}

describe('lookupCards', () => {
  beforeEach(resetCatalog);

  it('reads every stored name in one connection and sends the rest the way of lookupCard', async () => {
    await installFixture();
    const named = vi.fn(() => json({ ...noImage, image_uris: { normal: 'https://img.test/normal/mox.jpg' } }));
    fakeCardService({ '/cards/named': named });
    const bolt = (await lookupCards(['Lightning Bolt'])).get('lightning bolt')!;
    await setArtworkOverride('Lightning Helix', { ...bolt, imageUrl: 'https://img.test/normal/chosen.jpg' });
    const open = vi.spyOn(indexedDB, 'open');

    const found = await lookupCards([
      'Lightning Bolt',
      'LIGHTNING BOLT',
      'Light Up the Stage',
      'Lightning Helix',
      'Mox Pearl',
      'Insectile Aberration',
    ]);
    expect([...found.keys()]).toEqual([
      'lightning helix',
      'lightning bolt',
      'light up the stage',
      'insectile aberration',
      'mox pearl',
    ]);
    expect(found.get('lightning bolt')).toMatchObject({ name: 'Lightning Bolt' });
    expect(found.get('lightning helix')?.imageUrl).toBe('https://img.test/large/chosen.jpg');
    expect(found.get('mox pearl')).toMatchObject({
      nameLower: 'mox pearl',
      imageUrl: 'https://img.test/normal/mox.jpg',
    });
    // One open for the batch; only the name without a stored image opens again, through lookupCard.
    expect(open).toHaveBeenCalledTimes(2);
    expect(named).toHaveBeenCalledTimes(1);
  });

  it('answers null for names nobody knows and opens nothing when no catalog is installed', async () => {
    fakeCardService({ '/cards/named': () => json({ object: 'error' }, 404) });
    const open = vi.spyOn(indexedDB, 'open');
    expect(await lookupCards(['Nothing Here', 'nothing here'])).toEqual(new Map([['nothing here', null]]));
    expect(open).not.toHaveBeenCalled();
  });
});

describe('lookupCards on a card service that does not answer', () => {
  beforeEach(() => {
    resetCatalog();
    fakeClockPastQueue();
    configureCardService({ requestInterval: 100 });
  });
  afterEach(() => {
    vi.useRealTimers();
    configureCardService({ requestTimeout: 10_000 });
  });

  it('tells a waiting screen after a few seconds, and answers null once the requests give up', async () => {
    // Takes the connection and says nothing; only an abort ends the request.
    const fetch = vi.fn(
      (_url: string, init?: RequestInit) =>
        new Promise<Response>((_, reject) =>
          init?.signal?.addEventListener('abort', () => reject(init.signal!.reason)),
        ),
    );
    vi.stubGlobal('fetch', fetch);
    const onSlow = vi.fn();
    let found: Map<string, unknown> | undefined;
    void lookupCards(['Mox Pearl', 'Black Lotus'], onSlow).then((answer) => (found = answer));
    await vi.advanceTimersByTimeAsync(LOOKUPS_SLOW_MS - 1);
    expect(onSlow).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(onSlow).toHaveBeenCalledTimes(1);
    // The second request was sent 100 ms after the first; each is given up 10 s after its send.
    await vi.advanceTimersByTimeAsync(10_100 - LOOKUPS_SLOW_MS - 1);
    expect(found).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(found).toEqual(
      new Map([
        ['mox pearl', null],
        ['black lotus', null],
      ]),
    );
    expect(fetch.mock.calls.every(([, init]) => init!.signal!.aborted)).toBe(true);
    // A look-up that timed out counts as failed: not asked again at once, nor remembered.
    expect(await lookupCards(['Mox Pearl'])).toEqual(new Map([['mox pearl', null]]));
    expect(fetch).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(RETRY_PAUSE_MS);
    void lookupCards(['Mox Pearl']);
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch).toHaveBeenCalledTimes(3);
  });

  it('answers at the wait limit with what is known, while a slower look-up goes on and is remembered', async () => {
    configureCardService({ requestTimeout: 60_000 });
    let answerLotus!: (response: Response) => void;
    fakeCardService({
      '/cards/named': (url) =>
        url.searchParams.get('exact') === 'Black Lotus'
          ? new Promise<Response>((resolve) => (answerLotus = resolve))
          : json({ ...noImage, name: url.searchParams.get('exact') }),
    });
    const onSlow = vi.fn();
    expect((await lookupCards(['Mox Pearl'], onSlow)).get('mox pearl')).toMatchObject({ name: 'Mox Pearl' });
    let found: Map<string, unknown> | undefined;
    void lookupCards(['Mox Pearl', 'Black Lotus'], onSlow).then((answer) => (found = answer));
    await vi.advanceTimersByTimeAsync(LOOKUPS_WAIT_LIMIT_MS - 1);
    expect(found).toBeUndefined();
    // Only the wait that lasted told the screen.
    expect(onSlow).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(found?.get('mox pearl')).toMatchObject({ name: 'Mox Pearl' });
    expect(found?.get('black lotus')).toBeNull();

    answerLotus(json({ ...noImage, name: 'Black Lotus' }));
    await vi.advanceTimersByTimeAsync(0);
    expect((await lookupCards(['Black Lotus'])).get('black lotus')).toMatchObject({ name: 'Black Lotus' });
    // What the screen was given stays as it was.
    expect(found?.get('black lotus')).toBeNull();
  });
});
