// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { seat } from '../fixtures';
import { fakeHistoryService, fakeSyncDeps } from './fixtures';
import { createTableSync, POLL_INTERVAL_MS } from './tableSync';
import { useTableSync } from './useTableSync';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

it('starts the table while mounted, renders each new snapshot and stops on unmount', async () => {
  const service = fakeHistoryService();
  const { deps } = fakeSyncDeps('p1', {
    online: true,
    fetchGameActions: service.fetchGameActions,
    postGameAction: service.postGameAction,
  });
  const create = vi.fn(() =>
    createTableSync(
      { players: [seat('p1', [], { local: true }), seat('p2')], startingLife: 20, seed: 1, gameId: 'g' },
      deps,
    ),
  );
  const { result, rerender, unmount } = renderHook(() => useTableSync(create));
  expect(result.current[0].status).toBe('syncing');
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(result.current[0].status).toBe('connected');

  service.append('o1', { type: 'CHANGE_LIFE', playerId: 'p2', delta: -2 });
  await act(() => vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS));
  expect(result.current[0].state.players.p2.life).toBe(18);
  await act(() => result.current[1].dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 }));
  expect(result.current[0].state.players.p1.life).toBe(19);

  rerender();
  expect(create).toHaveBeenCalledTimes(1);
  unmount();
  const polls = service.fetches.length;
  await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 5);
  expect(service.fetches).toHaveLength(polls);
});
