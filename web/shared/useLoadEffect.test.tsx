// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLoadEffect, type LoadOptions } from './useLoadEffect';

/** A request whose answer the test gives when it wants. */
function pending<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.useFakeTimers();
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('useLoadEffect', () => {
  it('shows only the answer for the current key, and drops one that arrives after the component is gone', async () => {
    const requests = new Map<string, ReturnType<typeof pending<string>>>();
    const load = (key: string) => {
      const request = pending<string>();
      requests.set(key, request);
      return request.promise;
    };
    const { result, rerender, unmount } = renderHook(({ key }) => useLoadEffect(() => load(key), [key]), {
      initialProps: { key: 'a' },
    });
    expect(result.current).toMatchObject({ value: undefined, error: undefined, loading: true });

    rerender({ key: 'b' });
    requests.get('b')!.resolve('answer b');
    await settle();
    requests.get('a')!.resolve('answer a'); // late answer to the old key
    await settle();
    expect(result.current).toMatchObject({ value: 'answer b', loading: false });

    rerender({ key: 'c' });
    unmount();
    requests.get('c')!.resolve('answer c');
    await settle();
    expect(result.current.value).toBe('answer b');
  });

  it.each<{ name: string; options: LoadOptions<string>; value: string | undefined; logged: boolean }>([
    {
      name: 'keeps the last answer and writes the failure to the console',
      options: { what: 'the list' },
      value: 'first',
      logged: true,
    },
    { name: 'shows the fallback', options: { fallback: 'none' }, value: 'none', logged: true },
    {
      name: 'leaves the failure to a caller that shows it',
      options: { showsError: true },
      value: 'first',
      logged: false,
    },
  ])('a failure $name', async ({ options, value, logged }) => {
    const answers = [() => Promise.resolve('first'), () => Promise.reject(new Error('offline'))];
    const { result } = renderHook(() => useLoadEffect(() => answers.shift()!(), [], options));
    await settle();
    act(() => result.current.reload());
    await settle();
    expect(result.current.value).toBe(value);
    expect(result.current.error?.message).toBe('offline');
    expect(consoleError).toHaveBeenCalledTimes(logged ? 1 : 0);
    if (options.what) expect(consoleError).toHaveBeenCalledWith('Could not load the list.', expect.any(Error));
  });

  it('reload clears the failure at once and asks again', async () => {
    const answers = [() => Promise.reject(new Error('offline')), () => Promise.resolve(['row'])];
    const load = vi.fn(() => answers.shift()!());
    const { result } = renderHook(() => useLoadEffect(load, [], { showsError: true }));
    await settle();
    expect(result.current).toMatchObject({ error: new Error('offline'), loading: false });
    act(() => result.current.reload());
    expect(result.current).toMatchObject({ error: undefined, loading: true });
    await settle();
    expect(result.current).toMatchObject({ value: ['row'], error: undefined, loading: false });
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('with reset, a new key shows no value until its own answer; nothing to ask settles at once', async () => {
    const { result, rerender } = renderHook(
      ({ key }) =>
        useLoadEffect(() => (key === '' ? undefined : Promise.resolve(`card ${key}`)), [key], { reset: true }),
      {
        initialProps: { key: 'a' },
      },
    );
    await settle();
    expect(result.current.value).toBe('card a');
    rerender({ key: 'b' });
    expect(result.current).toMatchObject({ value: undefined, loading: true });
    await settle();
    expect(result.current.value).toBe('card b');
    rerender({ key: '' });
    await settle();
    expect(result.current).toMatchObject({ value: undefined, loading: false });
  });

  it('every: asks on each tick, skipping a tick while the previous request runs', async () => {
    let open: ReturnType<typeof pending<number>> | undefined;
    const load = vi.fn(() => {
      open = pending<number>();
      return open.promise;
    });
    const { result } = renderHook(() => useLoadEffect(load, [], { every: 1_000 }));
    expect(load).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(2_000)); // the first request still runs: both ticks skipped
    expect(load).toHaveBeenCalledTimes(1);
    open!.resolve(1);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(load).toHaveBeenCalledTimes(2);
    expect(result.current.value).toBe(1);
  });

  it('after: asks again that long after each answer or failure, and stops when the component is gone', async () => {
    const answers = [() => Promise.reject(new Error('offline')), () => Promise.resolve(2), () => Promise.resolve(3)];
    const load = vi.fn(() => answers.shift()!());
    const { result, unmount } = renderHook(() => useLoadEffect(load, [], { after: 500 }));
    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(load).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(load).toHaveBeenCalledTimes(2);
    expect(result.current.value).toBe(2);
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(load).toHaveBeenCalledTimes(2);
  });
});
