// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { listStateOf, type ListState } from './listState';
import { useLoadEffect, type LoadOptions } from './useLoadEffect';

/** Requests whose answers the test gives, in the order they were asked. */
function heldRequests() {
  const held: Array<{ resolve: (rows: string[]) => void; reject: (failure: Error) => void }> = [];
  const load = () => new Promise<string[]>((resolve, reject) => held.push({ resolve, reject }));
  const answer = (rows: string[]) => act(async () => held.at(-1)!.resolve(rows));
  const fail = (text: string) => act(async () => held.at(-1)!.reject(new Error(text)));
  return { held, load, answer, fail };
}

function renderList(load: () => Promise<string[]>, options: LoadOptions<string[]> = {}) {
  return renderHook(({ key }) => listStateOf(useLoadEffect(load, [key], { showsError: true, ...options })), {
    initialProps: { key: 'a' },
  });
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('list state', () => {
  it('is asking until the first answer, failed after a failure with none known, and known only from an answer', async () => {
    const requests = heldRequests();
    const { result } = renderHook(() => {
      const load = useLoadEffect(() => requests.load(), [], { showsError: true });
      return { list: listStateOf(load), reload: load.reload };
    });
    const seen: ListState<string>[] = [result.current.list];
    await requests.fail('The services could not be reached.');
    seen.push(result.current.list);
    act(() => result.current.reload());
    seen.push(result.current.list);
    await requests.answer([]);
    seen.push(result.current.list);
    expect(seen).toEqual([
      { status: 'asking' },
      { status: 'failed', error: new Error('The services could not be reached.') },
      { status: 'asking' },
      { status: 'known', items: [] },
    ]);
  });

  it('keeps what it knew when a later refresh fails, marked stale by that failure, and takes the next answer', async () => {
    const requests = heldRequests();
    const { result, rerender } = renderList(requests.load);
    await requests.answer(['one']);
    rerender({ key: 'b' });
    expect(result.current).toEqual({ status: 'known', items: ['one'] });
    await requests.fail('offline');
    expect(result.current).toEqual({ status: 'known', items: ['one'], stale: new Error('offline') });
    rerender({ key: 'c' });
    await requests.answer([]);
    expect(result.current).toEqual({ status: 'known', items: [] });
  });

  it('with reset, a list of another key is asking again, not the last key known', async () => {
    const requests = heldRequests();
    const { result, rerender } = renderList(requests.load, { reset: true });
    await requests.answer(['one']);
    rerender({ key: 'b' });
    expect(result.current).toEqual({ status: 'asking' });
    await requests.fail('offline');
    expect(result.current).toEqual({ status: 'failed', error: new Error('offline') });
  });
});
