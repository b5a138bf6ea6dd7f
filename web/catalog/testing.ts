// Test helpers: a fake card service behind `fetch`, and a fresh IndexedDB and local storage.
import { IDBFactory } from 'fake-indexeddb';
import { vi } from 'vitest';
import { forgetLookups } from './lookupCard';
import { configureCardService } from './settings';

export const API = 'https://cards.test';

export type Route = (url: URL) => Response | Promise<Response>;

/** Replaces `fetch` by a router over the given paths (or whole addresses); anything else is a 404. */
export function fakeCardService(routes: Record<string, Route>) {
  const fetch = vi.fn(async (input: string | URL | Request) => {
    const url = new URL(String(input));
    const route = routes[url.href] ?? routes[url.pathname];
    return route ? route(url) : new Response('{}', { status: 404 });
  });
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

/** Replaces `fetch` by one that takes the connection and says nothing; only an abort ends the request. */
export function silentCardService() {
  const fetch = vi.fn(
    (_url: string, init?: RequestInit) =>
      new Promise<Response>((_, reject) => init?.signal?.addEventListener('abort', () => reject(init.signal!.reason))),
  );
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

/** A body that arrives in chunks of the given size and, if `failAt` is given, breaks off there. */
export function chunkedBody(bytes: Uint8Array, size = 64, failAt?: number): ReadableStream<Uint8Array> {
  let offset = 0;
  return new ReadableStream({
    pull(controller) {
      if (failAt !== undefined && offset >= failAt) {
        controller.error(new TypeError('network error'));
        return;
      }
      if (offset >= bytes.length) {
        controller.close();
        return;
      }
      const end = Math.min(offset + size, bytes.length, failAt ?? Infinity);
      controller.enqueue(bytes.slice(offset, end));
      offset = end;
    },
  });
}

export const json = (value: unknown, status = 200) =>
  new Response(JSON.stringify(value), { status, headers: { 'content-type': 'application/json' } });

export const jsonLines = (cards: unknown[], ending = '\n') =>
  new TextEncoder().encode(cards.map((card) => JSON.stringify(card)).join(ending) + ending);

/** A fresh database and storage, an empty memo, and no spacing between requests. */
export function resetCatalog(): void {
  globalThis.indexedDB = new IDBFactory();
  globalThis.localStorage.clear();
  forgetLookups();
  configureCardService({ apiBase: API, requestInterval: 0 });
  vi.unstubAllGlobals();
}

let hoursAhead = 0;
/**
 * Fake timers (and `Date`) on a clock an hour past the last one this gave, so that no turn an
 * earlier test took in the page's card-service queue still lies ahead.
 */
export function fakeClockPastQueue(): void {
  hoursAhead += 1;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], now: Date.now() + hoursAhead * 3_600_000 });
}
