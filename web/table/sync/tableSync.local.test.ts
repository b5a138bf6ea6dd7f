import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  DRAFT_DATA_DAMAGED_TEXT,
  DraftDataDamagedError,
  LOBBY_DATA_DAMAGED_TEXT,
  LobbyDataDamagedError,
  TableClosedError,
} from '../../platform/errors';
import { BACKUP_ANSWER_LIMIT_MS, localTableKey, UNKEPT_DAMAGE_TEXT } from '../../platform/storage';
import { seat } from '../fixtures';
import { fakeSyncDeps } from './fixtures';
import { LOCAL_SAVE_FAILED_TEXT, SAVE_SET_ASIDE_TEXT, TABLE_BACKUP_KEY } from './localTableSave';
import { syncNotice } from './syncNotice';
import { createTableSync, LOBBY_WATCH_INTERVAL_MS, type TableSyncController, type TableSyncDeps } from './tableSync';
import type { TablePlayerSetup } from '../types';

// A saved table as JSON, damaged freely by the cases.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type SavedJson = Record<string, any>;

const deck = ['Forest', 'Bear', 'Island', 'Knight'];
const p1 = seat('p1', deck, { local: true });
const p2 = seat('p2', deck);
const KEY = localTableKey('lobby-1', 'p1');

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

function localTable(
  deps: TableSyncDeps,
  players: TablePlayerSetup[] = [p1, p2],
  extra: { gameId?: string; cubeId?: string } = { gameId: 'lobby-1' },
) {
  const sync = createTableSync({ players, startingLife: 20, seed: 9, ...extra }, deps);
  sync.start();
  return sync;
}

describe('a local table', () => {
  it('stamps its lobby, applies the action directly and saves after every change', async () => {
    const touchLobby = vi.fn(async () => undefined);
    const { deps, storage } = fakeSyncDeps('x', { touchLobby });
    const sync = localTable(deps);
    expect(sync.getSnapshot().status).toBe('local');
    expect(storage.map.has(KEY)).toBe(false);
    await sync.dispatchTableAction({ type: 'DRAW_CARD', playerId: 'p1', count: 2 });
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p2', delta: -3 });
    expect(touchLobby).toHaveBeenCalledTimes(2);
    expect(touchLobby).toHaveBeenCalledWith('lobby-1');
    const { state } = sync.getSnapshot();
    expect(state.players.p2.life).toBe(17);
    expect(storage.getItem(KEY)).toBe(JSON.stringify(state));
  });

  it('a draft duel stamps its draft and is not watched', async () => {
    const touchDraft = vi.fn(async () => undefined);
    const touchLobby = vi.fn(async () => undefined);
    const getLobby = vi.fn(async () => null);
    const { deps } = fakeSyncDeps('x', { touchDraft, touchLobby, getLobby });
    const sync = localTable(deps, [p1, p2], { gameId: 'match-1', cubeId: 'draft-1' });
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS * 3);
    expect(touchDraft).toHaveBeenCalledWith('draft-1');
    expect(touchLobby).not.toHaveBeenCalled();
    expect(getLobby).not.toHaveBeenCalled();
    expect(sync.getSnapshot().closed).toBe(false);
  });

  it('applies actions in dispatch order even when a stamp is slow', async () => {
    let finish!: () => void;
    const slow = new Promise<void>((resolve) => (finish = resolve));
    let calls = 0;
    const { deps } = fakeSyncDeps('x', { touchLobby: () => ((calls += 1) === 1 ? slow : Promise.resolve()) });
    const sync = localTable(deps);
    void sync.dispatchTableAction({ type: 'CHAT_MESSAGE', playerId: 'p1', text: 'first' });
    const second = sync.dispatchTableAction({ type: 'CHAT_MESSAGE', playerId: 'p1', text: 'second' });
    finish();
    await second;
    expect(
      sync
        .getSnapshot()
        .state.log.slice(-2)
        .map((entry) => entry.message),
    ).toEqual([expect.stringContaining('first'), expect.stringContaining('second')]);
  });

  it('a table without a game id is neither stamped, saved nor watched', async () => {
    const touchLobby = vi.fn(async () => undefined);
    const getLobby = vi.fn(async () => null);
    const { deps, storage } = fakeSyncDeps('x', { touchLobby, getLobby });
    const sync = localTable(deps, [p1, p2], {});
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS * 3);
    expect(sync.getSnapshot().state.players.p1.life).toBe(19);
    expect(touchLobby).not.toHaveBeenCalled();
    expect(getLobby).not.toHaveBeenCalled();
    expect(storage.map.size).toBe(0);
  });

  it('a four-seat local table is not saved', async () => {
    const { deps, storage } = fakeSyncDeps('x');
    const sync = localTable(deps, [p1, p2, seat('p3', deck), seat('p4', deck)]);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(sync.getSnapshot().state.players.p1.life).toBe(19);
    expect(storage.map.size).toBe(0);
  });
});

describe('restoring a local table', () => {
  async function savedGame() {
    const { deps, storage } = fakeSyncDeps('x');
    const first = localTable(deps);
    await first.dispatchTableAction({ type: 'DRAW_CARD', playerId: 'p1', count: 3 });
    await first.dispatchTableAction({ type: 'NEXT_PHASE' });
    first.stop();
    return { deps, storage, saved: first.getSnapshot().state };
  }

  it('a table reopened with the same seats comes back where it was', async () => {
    const { deps, saved } = await savedGame();
    const again = localTable(deps);
    expect(again.getSnapshot().state).toEqual(saved);
    await again.dispatchTableAction({ type: 'DRAW_CARD', playerId: 'p1' });
    expect(
      Object.values(again.getSnapshot().state.cards).filter((c) => c.ownerId === 'p1' && c.zone === 'hand'),
    ).toHaveLength(4);
  });

  it.each([
    { name: 'seats in another order', players: [p2, p1], change: (text: string) => text },
    { name: 'a text that is not JSON', players: [p1, p2], change: (text: string) => text.slice(0, 40) },
    { name: 'a JSON value that is no table', players: [p1, p2], change: () => '[1,2]' },
    {
      name: 'cards that are not records',
      players: [p1, p2],
      change: (text: string) => JSON.stringify({ ...JSON.parse(text), cards: { a: 1 } }),
    },
    {
      name: 'another local seat in the state',
      players: [p1, p2],
      change: (text: string) => JSON.stringify({ ...JSON.parse(text), localPlayerId: 'p2' }),
    },
    {
      name: 'an empty players map',
      players: [p1, p2],
      change: (text: string) => JSON.stringify({ ...JSON.parse(text), players: {} }),
    },
    {
      name: 'an object as a card name',
      players: [p1, p2],
      change: (text: string) => text.replace('"name":"Forest"', '"name":{"en":"Forest"}'),
    },
  ])(
    '$name starts the fresh table, and the save is kept before the new one is written',
    async ({ players, change }) => {
      const { deps, storage } = await savedGame();
      const damaged = change(storage.getItem(KEY)!);
      storage.setItem(KEY, damaged);
      const fresh = createTableSync({ players, startingLife: 20, seed: 9 }, deps).getSnapshot().state;
      const sync = localTable(deps, players);
      expect(sync.getSnapshot()).toMatchObject({ state: fresh, noticeText: SAVE_SET_ASIDE_TEXT });
      expect(storage.getItem(TABLE_BACKUP_KEY)).toBe(damaged);
      await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
      expect(sync.getSnapshot().noticeText).toBe('');
      expect(storage.getItem(KEY)).toBe(JSON.stringify(sync.getSnapshot().state));
      expect(storage.getItem(TABLE_BACKUP_KEY)).toBe(damaged);
    },
  );

  it.each([
    {
      name: 'a save without the assistance flag',
      kept: false,
      change: (json: SavedJson) => delete json.assistanceEnabled,
    },
    { name: 'a turn written as text', kept: true, change: (json: SavedJson) => (json.turn = '2') },
    { name: 'a null log entry', kept: true, change: (json: SavedJson) => json.log.unshift(null) },
    { name: 'a null mana pool', kept: true, change: (json: SavedJson) => (json.players.p2.manaPool = null) },
  ])('$name is mended and the game goes on', async ({ kept, change }) => {
    const { deps, storage, saved } = await savedGame();
    const json = JSON.parse(storage.getItem(KEY)!);
    change(json);
    storage.setItem(KEY, JSON.stringify(json));
    const sync = localTable(deps);
    const { state, noticeText } = sync.getSnapshot();
    expect(noticeText).toBe('');
    expect(state.cards).toEqual(saved.cards);
    expect(state.log).toEqual(saved.log);
    expect(storage.getItem(TABLE_BACKUP_KEY)).toBe(kept ? JSON.stringify(json) : null);
    await sync.dispatchTableAction({ type: 'DRAW_CARD', playerId: 'p1' });
    expect(storage.getItem(KEY)).toBe(JSON.stringify(sync.getSnapshot().state));
  });

  it('a save the screen failed to show is set aside when the table opens again', async () => {
    const { deps, storage } = await savedGame();
    const text = storage.getItem(KEY)!;
    const sync = createTableSync(
      { players: [p1, p2], startingLife: 20, seed: 9, gameId: 'lobby-1', distrustSave: true },
      deps,
    );
    const fresh = createTableSync({ players: [p1, p2], startingLife: 20, seed: 9 }, deps).getSnapshot().state;
    expect(sync.getSnapshot()).toMatchObject({ state: fresh, noticeText: SAVE_SET_ASIDE_TEXT });
    expect(storage.getItem(TABLE_BACKUP_KEY)).toBe(text);
  });

  it('a save that must wait for the backup database is not written over until it is kept', async () => {
    const { storage, saved } = await savedGame();
    const damaged = JSON.stringify({ ...saved, players: {} });
    storage.setItem(KEY, damaged);
    storage.setItem(TABLE_BACKUP_KEY, 'an older save nobody recovered');
    let keep!: () => void;
    const kept: [string, string][] = [];
    const backups = {
      keep: (key: string, text: string) =>
        new Promise<void>((resolve) => (keep = () => (kept.push([key, text]), resolve()))),
    };
    const { deps } = fakeSyncDeps('x', { storage, backups });
    const sync = localTable(deps);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(sync.getSnapshot().noticeText).toBe(LOCAL_SAVE_FAILED_TEXT);
    expect(storage.getItem(KEY)).toBe(damaged);
    keep();
    await vi.advanceTimersByTimeAsync(0);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    // The older save went to the database first, under the name it was held under; the newest
    // damage holds the backup key.
    expect(kept).toEqual([[TABLE_BACKUP_KEY, 'an older save nobody recovered']]);
    expect(storage.getItem(KEY)).toBe(JSON.stringify(sync.getSnapshot().state));
    expect(storage.getItem(TABLE_BACKUP_KEY)).toBe(damaged);
  });

  it('a save that can be kept nowhere is told on the table and never written over', async () => {
    const { storage, saved } = await savedGame();
    const damaged = JSON.stringify({ ...saved, players: {} });
    storage.setItem(KEY, damaged);
    storage.setItem(TABLE_BACKUP_KEY, 'an older save nobody recovered');
    const backups = { keep: () => Promise.reject(new Error('IndexedDB is not available.')) };
    const { deps } = fakeSyncDeps('x', { storage, backups });
    const sync = localTable(deps);
    await vi.advanceTimersByTimeAsync(0);
    expect(sync.getSnapshot().noticeText).toBe(UNKEPT_DAMAGE_TEXT);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(sync.getSnapshot().state.players.p1.life).toBe(19);
    expect(sync.getSnapshot().noticeText).toBe(LOCAL_SAVE_FAILED_TEXT);
    expect(storage.getItem(KEY)).toBe(damaged);
  });

  it.each([
    {
      name: 'storage had no room',
      notice: LOCAL_SAVE_FAILED_TEXT,
      after: '',
      open: async () => {
        const { deps, storage } = fakeSyncDeps('x');
        const write = storage.setItem;
        let full = true;
        storage.setItem = (key, value) => {
          if (full) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          write(key, value);
        };
        const sync = localTable(deps);
        await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
        return { sync, storage, recover: async () => void (full = false) };
      },
    },
    {
      name: 'the backup database answered too late for a damaged save',
      notice: UNKEPT_DAMAGE_TEXT,
      after: '',
      open: async () => {
        const { storage, saved } = await savedGame();
        storage.setItem(KEY, JSON.stringify({ ...saved, players: {} }));
        storage.setItem(TABLE_BACKUP_KEY, 'an older save nobody recovered');
        let keep!: () => void;
        const backups = { keep: () => new Promise<void>((resolve) => (keep = resolve)) };
        const { deps } = fakeSyncDeps('x', { storage, backups });
        const sync = localTable(deps);
        await vi.advanceTimersByTimeAsync(BACKUP_ANSWER_LIMIT_MS);
        return { sync, storage, recover: async () => (keep(), await vi.advanceTimersByTimeAsync(0)) };
      },
    },
    {
      name: 'the lobby could not be watched',
      notice: 'The lobby could not be read.',
      after: 'The lobby could not be read.',
      open: async () => {
        const { deps, storage } = fakeSyncDeps('x', {
          getLobby: () => Promise.reject(new Error('The lobby could not be read.')),
        });
        const sync = localTable(deps);
        await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS);
        return { sync, storage, recover: async () => undefined };
      },
    },
  ])('a save that succeeds after $name ends only a save notice', async ({ notice, after, open }) => {
    const { sync, storage, recover } = await open();
    expect(sync.getSnapshot().noticeText).toBe(notice);
    await recover();
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p2', delta: -1 });
    expect(storage.getItem(KEY)).toBe(JSON.stringify(sync.getSnapshot().state));
    expect(sync.getSnapshot().noticeText).toBe(after);
  });

  it('a storage that cannot be read starts the fresh table', () => {
    const { deps } = fakeSyncDeps('x');
    deps.storage.getItem = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    const fresh = createTableSync({ players: [p1, p2], startingLife: 20, seed: 9 }, deps).getSnapshot().state;
    expect(localTable(deps).getSnapshot().state).toEqual(fresh);
  });

  it('a full storage shows the save failure and play goes on from memory', async () => {
    const { deps, storage } = fakeSyncDeps('x');
    storage.setItem = () => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
    const sync = localTable(deps);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    const { state, status, noticeText } = sync.getSnapshot();
    expect(state.players.p1.life).toBe(18);
    expect(noticeText).toBe(LOCAL_SAVE_FAILED_TEXT);
    expect(syncNotice(status, noticeText)).toEqual({
      title: 'Local table problem',
      text: LOCAL_SAVE_FAILED_TEXT,
      dismiss: 'Dismiss',
    });
  });
});

describe('the notice of a local table', () => {
  it.each([
    {
      name: "the lobby watch's failure ends when the watch next answers",
      fails: (fail: () => boolean) => ({
        getLobby: async (id: string) => {
          if (fail()) throw new Error('The lobby could not be read.');
          return { id };
        },
      }),
      happen: () => vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS),
    },
    {
      name: "a stamp's failure ends when a stamp next succeeds",
      fails: (fail: () => boolean) => ({
        touchLobby: async () => {
          if (fail()) throw new Error('The lobby could not be stamped.');
        },
      }),
      happen: (sync: TableSyncController) =>
        sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 }),
    },
  ])('$name, and it is titled as a problem until then', async ({ fails, happen }) => {
    let failing = true;
    const { deps } = fakeSyncDeps(
      'x',
      fails(() => failing),
    );
    const sync = localTable(deps);
    await happen(sync);
    const { status, noticeText } = sync.getSnapshot();
    expect(noticeText).not.toBe('');
    expect(syncNotice(status, noticeText)?.title).toBe('Local table problem');
    await happen(sync);
    expect(sync.getSnapshot().noticeText).toBe(noticeText);
    failing = false;
    await happen(sync);
    expect(sync.getSnapshot().noticeText).toBe('');
  });

  it("an answering watch does not end another request's notice", async () => {
    const { deps } = fakeSyncDeps('x', { touchLobby: () => Promise.reject(new Error('Stamp refused.')) });
    const sync = localTable(deps);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS * 2);
    expect(sync.getSnapshot().noticeText).toBe('Stamp refused.');
    sync.dismissNotice();
    expect(sync.getSnapshot().noticeText).toBe('');
  });
});

describe('the end of a local table', () => {
  it('a lobby that the host deleted closes the table within a second', async () => {
    let lobby: unknown = { id: 'lobby-1' };
    const getLobby = vi.fn(async () => lobby);
    const { deps } = fakeSyncDeps('x', { getLobby });
    const sync = localTable(deps);
    await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS * 2);
    expect(getLobby).toHaveBeenCalledTimes(2);
    expect(sync.getSnapshot().closed).toBe(false);
    lobby = null;
    await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS);
    expect(sync.getSnapshot().closed).toBe(true);
    await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS * 3);
    expect(getLobby).toHaveBeenCalledTimes(3);
  });

  it.each([
    { name: 'damaged data that held the lobby', error: new LobbyDataDamagedError(), text: LOBBY_DATA_DAMAGED_TEXT },
    { name: 'any other closing answer', error: new TableClosedError('Gone'), text: '' },
  ])('a watch that meets $name closes the table, saying why only for damage', async ({ error, text }) => {
    const { deps } = fakeSyncDeps('x', { getLobby: () => Promise.reject(error) });
    const sync = localTable(deps);
    await vi.advanceTimersByTimeAsync(LOBBY_WATCH_INTERVAL_MS);
    expect(sync.getSnapshot()).toMatchObject({ closed: true, closedText: text });
  });

  it.each([
    { name: 'damaged data that held the draft', error: new DraftDataDamagedError(), text: DRAFT_DATA_DAMAGED_TEXT },
    { name: 'a draft that ended', error: new TableClosedError(), text: '' },
  ])("a draft duel's stamp that meets $name closes the table, saying why only for damage", async ({ error, text }) => {
    const { deps } = fakeSyncDeps('x', { touchDraft: () => Promise.reject(error) });
    const sync = localTable(deps, [p1, p2], { gameId: 'match-1', cubeId: 'draft-1' });
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(sync.getSnapshot()).toMatchObject({ closed: true, closedText: text });
  });

  it('a stamp that finds the lobby gone closes the table and drops the action', async () => {
    const { deps, storage } = fakeSyncDeps('x', { touchLobby: () => Promise.reject(new TableClosedError()) });
    const sync = localTable(deps);
    const before = sync.getSnapshot().state;
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(sync.getSnapshot()).toMatchObject({ closed: true, state: before });
    expect(storage.map.has(KEY)).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('any other failure of the stamp is shown in the sync notice and the action is not applied', async () => {
    const { deps } = fakeSyncDeps('x', {
      touchLobby: () => Promise.reject(new DOMException('The quota has been exceeded.', 'QuotaExceededError')),
    });
    const sync = localTable(deps);
    const before = sync.getSnapshot().state;
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(sync.getSnapshot()).toMatchObject({
      closed: false,
      state: before,
      noticeText: 'The quota has been exceeded.',
    });
  });
});
