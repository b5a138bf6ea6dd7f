import { afterEach, describe, expect, it, vi } from 'vitest';
import { cardServiceRequest } from './cardServiceRequest';
import { configureCardService } from './settings';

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
});
