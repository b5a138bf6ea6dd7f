// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { gzipSync } from 'node:zlib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { INSTALL_MARKER_KEY } from './cardCatalog';
import { lightCards, noImage } from './fixtures';
import { installCardCatalog } from './installCardCatalog';
import { lookupCard, RETRY_PAUSE_MS } from './lookupCard';
import { configureCardService } from './settings';
import { chunkedBody, fakeCardService, fakeClockPastQueue, json, jsonLines, resetCatalog, type Route } from './testing';

const FILE = 'https://files.test/oracle-cards.jsonl.gz';
const moxWithArt = { ...noImage, image_uris: { normal: 'https://img.test/normal/mox.jpg' } };
const exactNames = (fetch: ReturnType<typeof fakeCardService>) =>
  fetch.mock.calls.map(([url]) => new URL(String(url)).searchParams.get('exact'));

beforeEach(resetCatalog);
afterEach(() => {
  vi.useRealTimers();
  configureCardService({ requestTimeout: 10_000 });
});

describe('a look-up that fails', () => {
  it.each<{ name: string; route: Route; after: number }>([
    { name: 'no answer within the time limit', route: () => new Promise<Response>(() => undefined), after: 10_000 },
    { name: 'a network failure', route: () => Promise.reject(new TypeError('Failed to fetch')), after: 0 },
    { name: 'a 503 answer', route: () => json({}, 503), after: 0 },
    { name: 'a 429 answer', route: () => json({}, 429), after: 0 },
    { name: 'a body that is not JSON', route: () => new Response('<html>busy</html>'), after: 0 },
    // Only a 404 says the card does not exist; other refusals are about the request, not the card.
    { name: 'a 408 answer', route: () => json({ object: 'error' }, 408), after: 0 },
    { name: "a proxy's 403 page", route: () => new Response('<html>Forbidden</html>', { status: 403 }), after: 0 },
    { name: 'a 200 object that is no card', route: () => json({ object: 'error', details: 'busy' }), after: 0 },
    { name: 'a 200 of null', route: () => json(null), after: 0 },
  ])('after $name reads as null for a pause, then asks again and remembers the card', async ({ route, after }) => {
    fakeClockPastQueue();
    let answer = route;
    const fetch = fakeCardService({ '/cards/named': (url) => answer(url) });
    const failed = lookupCard('Mox Pearl');
    await vi.advanceTimersByTimeAsync(after);
    expect(await failed).toBeNull();
    answer = () => json(moxWithArt);

    // A dead service is not asked again at once: meanwhile the name is not available.
    await vi.advanceTimersByTimeAsync(RETRY_PAUSE_MS - 1);
    expect(await lookupCard('Mox Pearl')).toBeNull();
    expect(fetch).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(1);
    expect(await lookupCard('mox pearl')).toMatchObject({
      name: 'Mox Pearl',
      imageUrl: 'https://img.test/normal/mox.jpg',
    });
    expect(await lookupCard('MOX PEARL')).toMatchObject({ name: 'Mox Pearl' });
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it('keeps the local record without artwork meanwhile, and remembers "not found" as an answer', async () => {
    fakeCardService({
      '/bulk-data': () => json({ data: [{ type: 'oracle_cards', jsonl_download_uri: FILE, updated_at: 'x' }] }),
      [FILE]: () => new Response(chunkedBody(gzipSync(jsonLines([noImage])))),
    });
    await installCardCatalog(() => undefined);
    fakeClockPastQueue();
    let answer: Route = () => json({}, 500);
    const fetch = fakeCardService({ '/cards/named': (url) => answer(url) });
    expect(await lookupCard('Mox Pearl')).toMatchObject({ name: 'Mox Pearl', imageUrl: null });
    await vi.advanceTimersByTimeAsync(RETRY_PAUSE_MS);
    answer = () => json({ object: 'error' }, 404);
    expect(await lookupCard('Mox Pearl')).toMatchObject({ name: 'Mox Pearl', imageUrl: null });
    expect(await lookupCard('Mox Pearl')).toMatchObject({ name: 'Mox Pearl', imageUrl: null });
    expect(await lookupCard('Black Lotus')).toBeNull();
    await vi.advanceTimersByTimeAsync(RETRY_PAUSE_MS);
    expect(await lookupCard('Black Lotus')).toBeNull();
    expect(exactNames(fetch)).toEqual(['Mox Pearl', 'Mox Pearl', 'Black Lotus']);
  });
});

describe('a look-up with the installed catalog unreadable', () => {
  it('pauses after a 404 as after a failure, rather than asking again at each look-up', async () => {
    localStorage.setItem(INSTALL_MARKER_KEY, JSON.stringify({ version: 'x', count: 1 }));
    vi.stubGlobal('indexedDB', {
      open: () => {
        throw new DOMException('The database is gone.', 'UnknownError');
      },
    });
    fakeClockPastQueue();
    const fetch = fakeCardService({ '/cards/named': () => json({ object: 'error' }, 404) });
    expect(await lookupCard('Mox Pearl')).toBeNull();
    expect(await lookupCard('Mox Pearl')).toBeNull();
    expect(fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(RETRY_PAUSE_MS);
    expect(await lookupCard('Mox Pearl')).toBeNull();
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});

describe('a look-up still running when an install completes', () => {
  it('neither writes into the emptied memo nor answers the look-ups made after the install', async () => {
    const bolt = lightCards[0];
    let release!: (response: Response) => void;
    const fetch = fakeCardService({
      '/bulk-data': () => json({ data: [{ type: 'oracle_cards', jsonl_download_uri: FILE, updated_at: 'x' }] }),
      [FILE]: () => new Response(chunkedBody(gzipSync(jsonLines([bolt])))),
      '/cards/named': () => new Promise<Response>((resolve) => (release = resolve)),
    });
    // Asked of the card service while nothing is installed; the answer is slow.
    const before = lookupCard('Lightning Bolt');
    await vi.waitFor(() => expect(release).toBeDefined());
    await installCardCatalog(() => undefined);
    const after = lookupCard('Lightning Bolt');
    release(json({ object: 'error' }, 404));
    expect(await before).toBeNull();
    expect(await after).toMatchObject({ name: 'Lightning Bolt', imageUrl: 'https://img.test/large/light-0.jpg' });
    expect(await lookupCard('Lightning Bolt')).toMatchObject({ name: 'Lightning Bolt' });
    expect(exactNames(fetch).filter(Boolean)).toEqual(['Lightning Bolt']);
  });
});

describe('look-ups nobody waits for', () => {
  it('leave the card-service queue, unless another caller still waits', async () => {
    fakeClockPastQueue();
    configureCardService({ requestInterval: 100 });
    let first = true;
    const fetch = fakeCardService({
      // The first request is sent at once and is still on its way when its screen goes.
      '/cards/named': (url) => {
        if (first) {
          first = false;
          return new Promise<Response>(() => undefined);
        }
        return json({ ...moxWithArt, name: url.searchParams.get('exact') });
      },
    });
    // A screen full of names that goes away; one of its names is also shown by a screen that stays.
    const leaving = new AbortController();
    const abandoned = Array.from({ length: 300 }, (_, i) => lookupCard(`Card ${i}`, leaving.signal));
    abandoned.forEach((lookup) => lookup.catch(() => undefined));
    const staying = new AbortController();
    const kept = lookupCard('Card 299', staying.signal);
    await vi.advanceTimersByTimeAsync(0);
    leaving.abort();
    await expect(abandoned[299]).rejects.toMatchObject({ name: 'AbortError' });
    const later = lookupCard('Later');
    await vi.advanceTimersByTimeAsync(200);
    expect(exactNames(fetch)).toEqual(['Card 0', 'Card 299', 'Later']);
    expect(await kept).toMatchObject({ name: 'Card 299' });
    expect(await later).toMatchObject({ name: 'Later' });
    // The abandoned request was aborted; it was no failure and no answer: the name is asked again.
    expect((fetch.mock.calls[0] as unknown[] as [string, RequestInit])[1].signal!.aborted).toBe(true);
    const again = lookupCard('Card 0');
    await vi.advanceTimersByTimeAsync(100);
    expect(await again).toMatchObject({ name: 'Card 0' });
    expect(exactNames(fetch)).toEqual(['Card 0', 'Card 299', 'Later', 'Card 0']);
  });
});
