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
});
