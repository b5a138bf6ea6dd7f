import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TableClosedError } from '../../platform/errors';
import { createPlatform } from '../../platform/createPlatform';
import { fakeEnvironment } from '../../platform/testing/fakeEnvironment';
import type { TableAction } from '../actions';
import { seat } from '../fixtures';
import { fakeHistoryService, fakeSyncDeps } from './fixtures';
import { HISTORY_GAP_TEXT } from './reconcileHistory';
import { syncNotice } from './syncNotice';
import { ACTION_NOT_CONFIRMED_TEXT, createTableSync, POLL_INTERVAL_MS, type TableSyncController } from './tableSync';
import type { TableState } from '../types';

const deck = ['Forest', 'Bear', 'Island', 'Knight'];
const seatsFor = (local: 'p1' | 'p2') => [
  seat('p1', deck, { local: local === 'p1' }),
  seat('p2', deck, { local: local === 'p2' }),
];
const GAME = 'game-1';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_700_000_000_000);
});
afterEach(() => {
  vi.useRealTimers();
});

function onlineTable(
  service: ReturnType<typeof fakeHistoryService>,
  local: 'p1' | 'p2' = 'p1',
  uuidPrefix: string = local,
) {
  const { deps } = fakeSyncDeps(uuidPrefix, {
    online: true,
    fetchGameActions: service.fetchGameActions,
    postGameAction: service.postGameAction,
  });
  const sync = createTableSync({ players: seatsFor(local), startingLife: 20, seed: 42, gameId: GAME }, deps);
  sync.start();
  return sync;
}

/** Lets the first poll answer, so the table is "connected". */
async function connected(sync: TableSyncController) {
  await vi.advanceTimersByTimeAsync(0);
  expect(sync.getSnapshot().status).toBe('connected');
}

type Post = { resolve: () => void; reject: (error: unknown) => void };

const noticeOf = (sync: TableSyncController) => {
  const { status, noticeText } = sync.getSnapshot();
  return syncNotice(status, noticeText);
};

/** The state as every seat sees it alike: which seat is this client's is the one difference allowed. */
const shared = (state: TableState) => ({
  ...state,
  localPlayerId: '',
  players: Object.fromEntries(Object.entries(state.players).map(([id, player]) => [id, { ...player, local: false }])),
});

describe('an online table before its history is read', () => {
  it('does not count the fresh state as the game while polls fail, and does once one answers', async () => {
    const service = fakeHistoryService();
    service.append('other-1', { type: 'CHANGE_LIFE', playerId: 'p1', delta: -5 });
    service.failFetches(new Error('The services could not be reached.'));
    const sync = onlineTable(service);
    expect(sync.getSnapshot()).toMatchObject({ status: 'syncing', historyRead: false });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 3);
    expect(sync.getSnapshot()).toMatchObject({
      status: 'offline',
      historyRead: false,
      noticeText: 'The services could not be reached.',
    });
    service.failFetches(undefined);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(sync.getSnapshot()).toMatchObject({ status: 'connected', historyRead: true });
    expect(sync.getSnapshot().state.players.p1.life).toBe(15);
    // A later failure does not take back what was read.
    service.failFetches(new Error('offline'));
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(sync.getSnapshot()).toMatchObject({ status: 'offline', historyRead: true });
  });
});

describe('two clients over one history', () => {
  it('reach equal states, with token and copy ids from the client action ids and own actions applied once', async () => {
    const service = fakeHistoryService();
    const a = onlineTable(service, 'p1', 'a');
    const b = onlineTable(service, 'p2', 'b');
    await connected(a);
    await connected(b);

    // Both create tokens at the same moment, before either has seen the other's.
    await a.dispatchTableAction({ type: 'CREATE_TOKEN', playerId: 'p1', name: 'Soldier', idPrefix: 'ignored' });
    await b.dispatchTableAction({ type: 'CREATE_TOKEN', playerId: 'p2', name: 'Zombie' });
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(a.getSnapshot().state.players.p1.life).toBe(19);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    await b.dispatchTableAction({ type: 'CLONE_CARD', cardId: 'token-a-1-0', copyId: 'mine' });
    await a.dispatchTableAction({ type: 'TAP_CARD', cardId: 'token-b-1-0' });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 3);

    expect(service.posts.map((p) => p.body.clientActionId)).toEqual(['a-1', 'b-1', 'a-2', 'b-2', 'a-3']);
    expect(service.posts[0].body.action).toMatchObject({ idPrefix: 'token-a-1' });
    expect(service.posts[3].body.action).toMatchObject({ copyId: 'copy-b-2' });
    for (const sync of [a, b]) {
      const { state, pending, sequence } = sync.getSnapshot();
      expect(pending).toEqual([]);
      expect(sequence).toBe(5);
      expect(state.players.p1.life).toBe(19);
      const made = Object.keys(state.cards).filter((id) => !id.startsWith('p1-') && !id.startsWith('p2-'));
      expect(made).toEqual(['token-a-1-0', 'token-b-1-0', 'copy-b-2']);
      expect(state.cards['token-b-1-0'].tapped).toBe(true);
    }
    expect(shared(a.getSnapshot().state)).toEqual(shared(b.getSnapshot().state));
    expect(a.getSnapshot().state.localPlayerId).toBe('p1');
    expect(b.getSnapshot().state.localPlayerId).toBe('p2');
  });

  it('an own action shows at once, stays pending until it comes back, and is applied once', async () => {
    const service = fakeHistoryService();
    const a = onlineTable(service);
    await connected(a);
    const release = service.holdFetches();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS); // a poll is now waiting
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -4 });
    expect(a.getSnapshot().state.players.p1.life).toBe(16);
    expect(a.getSnapshot().pending.map((p) => p.clientActionId)).toEqual(['p1-1']);
    release();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 2);
    expect(a.getSnapshot().pending).toEqual([]);
    expect(a.getSnapshot().state.players.p1.life).toBe(16);
  });

  it('without a UUID source the id is "action-<milliseconds>-<random fraction>"', async () => {
    const service = fakeHistoryService();
    const { deps } = fakeSyncDeps('x', {
      online: true,
      fetchGameActions: service.fetchGameActions,
      postGameAction: service.postGameAction,
      randomUUID: undefined,
      random: () => 0.25,
    });
    const sync = createTableSync({ players: seatsFor('p1'), startingLife: 20, seed: 42, gameId: GAME }, deps);
    sync.start();
    await connected(sync);
    await sync.dispatchTableAction({ type: 'CREATE_TOKEN', playerId: 'p1' });
    await vi.advanceTimersByTimeAsync(0);
    expect(service.posts[0].body).toEqual({
      action: { type: 'CREATE_TOKEN', playerId: 'p1', idPrefix: 'token-action-1700000000000-0.25' },
      clientActionId: 'action-1700000000000-0.25',
    });
  });
});

describe('sending', () => {
  it('NEXT_PHASE, NEXT_TURN and SET_PHASE carry the confirmed sequence plus the pending count; others carry none', async () => {
    const service = fakeHistoryService();
    for (let i = 0; i < 10; i += 1)
      service.append(`other-${i}`, { type: 'CHAT_MESSAGE', playerId: 'p2', text: `${i}` });
    const a = onlineTable(service);
    await connected(a);
    expect(a.getSnapshot().sequence).toBe(10);
    service.holdFetches(); // nothing comes back while we dispatch
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await a.dispatchTableAction({ type: 'DRAW_CARD', playerId: 'p1' });
    await a.dispatchTableAction({ type: 'NEXT_PHASE' });
    await a.dispatchTableAction({ type: 'NEXT_TURN' });
    await a.dispatchTableAction({ type: 'SET_PHASE', phase: 'end' });
    await vi.advanceTimersByTimeAsync(0);
    expect(service.posts.map((p) => p.body.expectedSequence)).toEqual([undefined, undefined, 12, 13, 14]);
    expect(service.posts.map((p) => 'expectedSequence' in p.body)).toEqual([false, false, true, true, true]);
  });

  it('sends one after the other in dispatch order', async () => {
    const service = fakeHistoryService();
    const order: string[] = [];
    let finish!: () => void;
    const slow = new Promise<void>((resolve) => (finish = resolve));
    const post = vi.fn(async (_gameId: string, body: { clientActionId: string }) => {
      order.push(`start ${body.clientActionId}`);
      if (body.clientActionId === 'p1-1') await slow;
      order.push(`end ${body.clientActionId}`);
    });
    const { deps } = fakeSyncDeps('p1', {
      online: true,
      fetchGameActions: service.fetchGameActions,
      postGameAction: post,
    });
    const sync = createTableSync({ players: seatsFor('p1'), startingLife: 20, seed: 42, gameId: GAME }, deps);
    sync.start();
    await connected(sync);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -2 });
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(['start p1-1']);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(['start p1-1', 'end p1-1', 'start p1-2', 'end p1-2']);
  });

  it.each([
    { name: 'with its text', error: new Error('Not your turn'), text: 'Not your turn' },
    { name: 'without a text', error: new Error(''), text: ACTION_NOT_CONFIRMED_TEXT },
  ])('a refused send $name takes back only that action and shows the text', async ({ error, text }) => {
    const service = fakeHistoryService();
    const a = onlineTable(service);
    await connected(a);
    service.holdFetches();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    service.refuse((body) => body.clientActionId === 'p1-2', error);
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -2 });
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -4 });
    expect(a.getSnapshot().state.players.p1.life).toBe(13);
    await vi.advanceTimersByTimeAsync(0);
    const { state, pending, noticeText } = a.getSnapshot();
    expect(pending.map((p) => p.clientActionId)).toEqual(['p1-1', 'p1-3']);
    expect(state.players.p1.life).toBe(15);
    expect(noticeText).toBe(text);
  });
});

describe('polling', () => {
  it('polls at once and then every 140 ms, asking after the confirmed sequence', async () => {
    const service = fakeHistoryService();
    const a = onlineTable(service);
    expect(service.fetches).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS - 1);
    expect(service.fetches).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.fetches).toHaveLength(2);
    service.append('o1', { type: 'CHANGE_LIFE', playerId: 'p2', delta: -1 });
    service.append('o2', { type: 'CHANGE_LIFE', playerId: 'p2', delta: -1 });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 10);
    expect(service.fetches).toHaveLength(12);
    expect(service.fetches.at(-1)).toEqual({ gameId: GAME, after: 2 });
    expect(a.getSnapshot().state.players.p2.life).toBe(18);
  });

  it('skips ticks while a poll is still running', async () => {
    const service = fakeHistoryService();
    const release = service.holdFetches();
    onlineTable(service);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 20);
    expect(service.fetches).toHaveLength(1);
    release();
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(service.fetches).toHaveLength(2);
  });

  it('an empty answer does not replace the shown state', async () => {
    const service = fakeHistoryService();
    const a = onlineTable(service);
    await connected(a);
    const before = a.getSnapshot();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 5);
    expect(a.getSnapshot()).toBe(before);
  });
});

describe('the sync notice', () => {
  it('walks through restoring, reconnecting and synchronized, and "Dismiss" empties the text', async () => {
    const service = fakeHistoryService();
    const release = service.holdFetches();
    const a = onlineTable(service);
    expect(noticeOf(a)).toEqual({
      title: 'Restoring the table…',
      text: 'Please wait for the shared game history.',
      dismiss: null,
    });
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(noticeOf(a)).toBeNull();

    service.failFetches(new Error('Quillmere service error (502).'));
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(a.getSnapshot().status).toBe('offline');
    expect(noticeOf(a)).toEqual({
      title: 'Reconnecting — actions paused',
      text: 'Quillmere service error (502).',
      dismiss: null,
    });

    service.failFetches(new Error(''));
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(noticeOf(a)?.text).toBe('Connection interrupted');

    service.failFetches(undefined);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(a.getSnapshot().status).toBe('connected');
    expect(noticeOf(a)).toEqual({ title: 'Table synchronized', text: 'Connection interrupted', dismiss: 'Dismiss' });
    a.dismissNotice();
    expect(noticeOf(a)).toBeNull();
  });

  it('a gap sets "offline" with its text, keeps the confirmed state, and asks again from the last good sequence', async () => {
    const service = fakeHistoryService();
    service.append('o1', { type: 'CHANGE_LIFE', playerId: 'p2', delta: -1 });
    const a = onlineTable(service);
    await connected(a);
    service.append('o2', { type: 'CHANGE_LIFE', playerId: 'p2', delta: -1 });
    service.append('o3', { type: 'CHANGE_LIFE', playerId: 'p2', delta: -1 });
    const lost = service.entries.splice(1, 1)[0]; // the answer will hold 3 without 2
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(a.getSnapshot()).toMatchObject({ status: 'offline', noticeText: HISTORY_GAP_TEXT, sequence: 1 });
    expect(a.getSnapshot().state.players.p2.life).toBe(19);
    service.entries.splice(1, 0, lost);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(service.fetches.at(-1)?.after).toBe(1);
    expect(a.getSnapshot()).toMatchObject({ status: 'connected', sequence: 3 });
    expect(a.getSnapshot().state.players.p2.life).toBe(17);
  });

  it('while restoring or offline the controls have no effect', async () => {
    const service = fakeHistoryService();
    const release = service.holdFetches();
    const a = onlineTable(service);
    const next: TableAction = { type: 'NEXT_PHASE' };
    await a.dispatchTableAction(next);
    release();
    await vi.advanceTimersByTimeAsync(0);
    service.failFetches(new Error('down'));
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    const offline = a.getSnapshot();
    await a.dispatchTableAction(next);
    await vi.advanceTimersByTimeAsync(0);
    expect(service.posts).toEqual([]);
    expect(a.getSnapshot().state).toBe(offline.state);
  });
});

describe('closing', () => {
  it('a closed game from a poll closes the table, stops polling and drops further actions', async () => {
    const service = fakeHistoryService();
    const a = onlineTable(service);
    await connected(a);
    service.failFetches(new TableClosedError());
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(a.getSnapshot().closed).toBe(true);
    const polls = service.fetches.length;
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 10);
    expect(service.fetches).toHaveLength(polls);
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(service.posts).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a 410 "TABLE_CLOSED" answer to a send, through the platform\'s history paths, closes the table', async () => {
    const urls: string[] = [];
    const fetch = vi.fn(async (url: string, init: RequestInit) => {
      urls.push(`${init.method} ${url}`);
      if (init.method === 'POST') return new Response(JSON.stringify({ code: 'TABLE_CLOSED' }), { status: 410 });
      return new Response('[]', { status: 200 });
    });
    const platform = createPlatform(fakeEnvironment({ base: 'https://services.test/api', fetch }).env);
    const { deps } = fakeSyncDeps('p1', {
      online: platform.isOnline,
      fetchGameActions: platform.fetchGameActions,
      postGameAction: platform.postGameAction,
    });
    const sync = createTableSync({ players: seatsFor('p1'), startingLife: 20, seed: 42, gameId: 'a/b?c' }, deps);
    sync.start();
    await connected(sync);
    await sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await vi.advanceTimersByTimeAsync(0);
    expect(sync.getSnapshot().closed).toBe(true);
    expect(urls).toEqual([
      'GET https://services.test/api/games/a%2Fb%3Fc/actions?after=0',
      'POST https://services.test/api/games/a%2Fb%3Fc/actions',
    ]);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 5);
    expect(urls).toHaveLength(2);
  });

  it('after the view stops, answers are dropped and queued sends are skipped', async () => {
    const service = fakeHistoryService();
    const a = onlineTable(service);
    await connected(a);
    const release = service.holdFetches();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    service.append('o1', { type: 'CHANGE_LIFE', playerId: 'p2', delta: -5 });
    // The send is queued behind the chain's next step, which comes after the view has gone.
    void a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    a.stop();
    release();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 5);
    expect(service.posts).toEqual([]);
    expect(a.getSnapshot().state.players.p2.life).toBe(20);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('waiting for the sends on their way', () => {
  it.each([
    { name: 'every send went through', last: (post: Post) => post.resolve(), outcome: { kind: 'sent' } },
    {
      name: 'the one queued meanwhile was refused',
      last: (post: Post) => post.reject(new Error('Not your turn')),
      outcome: { kind: 'refused', text: 'Not your turn' },
    },
    {
      name: 'the table closed',
      last: (post: Post) => post.reject(new TableClosedError()),
      outcome: { kind: 'closed' },
    },
  ])('settles once every queued send has run, those queued meanwhile too: $name', async ({ last, outcome }) => {
    const service = fakeHistoryService();
    const posts: Post[] = [];
    const { deps } = fakeSyncDeps('p1', {
      online: true,
      fetchGameActions: service.fetchGameActions,
      postGameAction: () => new Promise<void>((resolve, reject) => posts.push({ resolve, reject })),
    });
    const a = createTableSync({ players: seatsFor('p1'), startingLife: 20, seed: 42, gameId: GAME }, deps);
    a.start();
    await connected(a);
    expect(a.sending()).toBe(false);
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -2 });
    expect(a.sending()).toBe(true);
    const settled = vi.fn();
    void a.whenSent().then(settled);
    // A third action while the way off waits is waited for as well.
    await a.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -4 });
    for (const post of posts.splice(0)) post.resolve();
    await vi.advanceTimersByTimeAsync(0);
    for (const post of posts.splice(0)) post.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).not.toHaveBeenCalled();
    expect(posts).toHaveLength(1);
    last(posts[0]);
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toHaveBeenCalledWith(outcome);
    expect(a.sending()).toBe(false);
    a.stop();
  });

  it('a local table waits for the stamps of its lobby and tells a refused one', async () => {
    let answer!: (error?: Error) => void;
    const touchLobby = vi.fn(
      () => new Promise<void>((resolve, reject) => (answer = (error) => (error ? reject(error) : resolve()))),
    );
    const { deps } = fakeSyncDeps('p1', { touchLobby });
    const sync = createTableSync({ players: seatsFor('p1'), startingLife: 20, seed: 42, gameId: GAME }, deps);
    sync.start();
    void sync.dispatchTableAction({ type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 });
    expect(sync.sending()).toBe(true);
    const settled = vi.fn();
    void sync.whenSent().then(settled);
    await vi.advanceTimersByTimeAsync(0);
    answer(new Error('Lobby storage is full.'));
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toHaveBeenCalledWith({ kind: 'refused', text: 'Lobby storage is full.' });
    expect(sync.getSnapshot().state.players.p1.life).toBe(20);
    sync.stop();
  });
});
