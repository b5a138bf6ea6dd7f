import { afterEach, describe, expect, it, vi } from 'vitest';
import { CardServiceTimeoutError, cardServiceRequest, readCardServiceAnswer } from './cardServiceRequest';
import { configureCardService } from './settings';
import { fakeClockPastQueue } from './testing';

describe('the spacing of card-service requests', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each([
    { name: 'between two requests', between: -600_000, waiting: 0 },
    { name: 'while a request waits its turn', between: 0, waiting: -600_000 },
  ])('holds when the clock is set back ten minutes $name', async ({ between, waiting }) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'Date'] });
    configureCardService({ requestInterval: 100 });
    const fetch = vi.fn(async () => new Response('{}'));
    vi.stubGlobal('fetch', fetch);
    const requests = [cardServiceRequest('https://cards.test/a', 'application/json')];
    vi.setSystemTime(Date.now() + between);
    requests.push(cardServiceRequest('https://cards.test/b', 'application/json'));
    vi.setSystemTime(Date.now() + waiting);
    requests.push(cardServiceRequest('https://cards.test/c', 'application/json'));
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(100);
    expect(fetch).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(100);
    expect(fetch).toHaveBeenCalledTimes(3);
    await Promise.all(requests);
  });

  it('tells when a request is sent, and lets one go at once when aborted while it waits its turn', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    configureCardService({ requestInterval: 100 });
    const fetch = vi.fn(async (url: string) => new Response(url));
    vi.stubGlobal('fetch', fetch);
    const sent: string[] = [];
    const cancel = new AbortController();
    const request = (name: string, signal?: AbortSignal) =>
      cardServiceRequest(`https://cards.test/${name}`, 'application/json', signal, () => sent.push(name));
    const first = request('a');
    const aborted = request('b', cancel.signal);
    aborted.catch(() => undefined);
    const last = request('c');
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(['a']);
    cancel.abort();
    await expect(aborted).rejects.toMatchObject({ name: 'AbortError' });
    await expect(request('d', cancel.signal)).rejects.toMatchObject({ name: 'AbortError' });
    await vi.advanceTimersByTimeAsync(200);
    expect(sent).toEqual(['a', 'c']);
    expect(fetch.mock.calls.map(([url]) => url)).toEqual(['https://cards.test/a', 'https://cards.test/c']);
    await Promise.all([first, last]);
  });

  it('gives the turns of requests aborted while they wait to the next, however many there were', async () => {
    fakeClockPastQueue();
    configureCardService({ requestInterval: 100 });
    const fetch = vi.fn(async (url: string) => new Response(url));
    vi.stubGlobal('fetch', fetch);
    const first = cardServiceRequest('https://cards.test/first', 'application/json');
    // A screen full of names that went away: its requests are aborted while they wait.
    const left = new AbortController();
    const abandoned = Array.from({ length: 300 }, (_, i) =>
      cardServiceRequest(`https://cards.test/left-${i}`, 'application/json', left.signal),
    );
    abandoned.forEach((request) => request.catch(() => undefined));
    await vi.advanceTimersByTimeAsync(1_000);
    left.abort();
    const later = cardServiceRequest('https://cards.test/later', 'application/json');
    await vi.advanceTimersByTimeAsync(0);
    // Ten of them were sent while the screen was there; the later request is next.
    expect(fetch).toHaveBeenCalledTimes(11);
    await vi.advanceTimersByTimeAsync(100);
    expect(fetch).toHaveBeenCalledTimes(12);
    expect(fetch).toHaveBeenLastCalledWith('https://cards.test/later', expect.anything());
    await Promise.all([first, later]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetch).toHaveBeenCalledTimes(12);
  });
});

/** A fetch that never answers, as a server that takes the connection and says nothing; an abort ends it. */
const silentFetch = (_url: string, init?: RequestInit) =>
  new Promise<Response>((_, reject) => init?.signal?.addEventListener('abort', () => reject(init.signal!.reason)));

describe('the time limit of a card-service request', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    configureCardService({ requestInterval: 100, requestTimeout: 10_000 });
  });

  it.each([
    { name: 'no answer at all', respond: silentFetch },
    // The headers come, the body never does: the reading is bounded as well.
    { name: 'headers without a body', respond: async () => new Response(new ReadableStream()) },
  ])('gives up on $name at the limit counted from the send, not from the wait in the queue', async ({ respond }) => {
    fakeClockPastQueue();
    configureCardService({ requestInterval: 5_000, requestTimeout: 1_000 });
    const signals: AbortSignal[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn((url: string, init?: RequestInit) => {
        signals.push(init!.signal!);
        return url.endsWith('/first') ? Promise.resolve(new Response('{}')) : respond(url, init);
      }),
    );
    const read = (response: Response) => response.json();
    await readCardServiceAnswer('https://cards.test/first', 'application/json', read);
    let outcome: unknown;
    readCardServiceAnswer('https://cards.test/second', 'application/json', read).then(
      (value) => (outcome = value),
      (error: unknown) => (outcome = error),
    );
    // Sent at 5,000 ms, after its turn in the queue; given up 1,000 ms later.
    await vi.advanceTimersByTimeAsync(5_999);
    expect(signals).toHaveLength(2);
    expect(outcome).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toBeInstanceOf(CardServiceTimeoutError);
    expect((outcome as Error).message).toBe(
      'The card service did not answer within 1 seconds. Check the connection and try again.',
    );
    expect(signals.map((signal) => signal.aborted)).toEqual([false, true]);
  });

  it('leaves an answer in time alone, and a cancel ends the request with its own reason', async () => {
    fakeClockPastQueue();
    configureCardService({ requestInterval: 0, requestTimeout: 1_000 });
    const fetch = vi.fn((url: string, init?: RequestInit) =>
      url.endsWith('/quick') ? Promise.resolve(new Response('{"ok":true}')) : silentFetch(url, init),
    );
    vi.stubGlobal('fetch', fetch);
    const read = (response: Response) => response.json();
    expect(await readCardServiceAnswer('https://cards.test/quick', 'application/json', read)).toEqual({ ok: true });
    await vi.advanceTimersByTimeAsync(5_000);
    expect(fetch.mock.calls[0][1]!.signal!.aborted).toBe(false);

    const cancel = new AbortController();
    const cancelled = readCardServiceAnswer('https://cards.test/slow', 'application/json', read, cancel.signal);
    await vi.advanceTimersByTimeAsync(500);
    cancel.abort();
    await expect(cancelled).rejects.toMatchObject({ name: 'AbortError' });
    expect(fetch.mock.calls[1][1]!.signal!.aborted).toBe(true);
  });
});
