// Fakes of the table synchronisation's peers for the tests.
import type { GameActionPost } from '../../platform/servicePaths';
import { memoryStorage } from '../../platform/storage';
import type { TableSyncDeps } from './tableSync';

/** An in-memory game history as the online services keep it: numbered entries, sends appended in order. */
export function fakeHistoryService() {
  const entries: { sequence: number; clientActionId: string; action: unknown }[] = [];
  const posts: { gameId: string; body: GameActionPost }[] = [];
  const fetches: { gameId: string; after: number }[] = [];
  const refusals: { match: (body: GameActionPost) => boolean; error: unknown }[] = [];
  let fetchFailure: unknown;
  let held: Promise<void> | undefined;
  const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;
  return {
    entries,
    posts,
    fetches,
    /** The next send that matches is refused with this error, and not recorded. */
    refuse: (match: (body: GameActionPost) => boolean, error: unknown) => void refusals.push({ match, error }),
    /** Every history read fails with this error until it is cleared with undefined. */
    failFetches: (error: unknown) => void (fetchFailure = error),
    /** Holds history reads until the returned function is called. */
    holdFetches(): () => void {
      let release!: () => void;
      held = new Promise<void>((resolve) => (release = resolve));
      return () => {
        held = undefined;
        release();
      };
    },
    /** Appends another client's action. */
    append: (clientActionId: string, action: unknown) =>
      void entries.push({ sequence: entries.length + 1, clientActionId, action: copy(action) }),
    async fetchGameActions(gameId: string, after: number): Promise<unknown> {
      fetches.push({ gameId, after });
      if (held) await held;
      if (fetchFailure !== undefined) throw fetchFailure;
      return copy(entries.filter((entry) => entry.sequence > after));
    },
    async postGameAction(gameId: string, body: GameActionPost): Promise<unknown> {
      posts.push({ gameId, body: copy(body) });
      const refusal = refusals.findIndex((r) => r.match(body));
      if (refusal >= 0) throw refusals.splice(refusal, 1)[0].error;
      entries.push({ sequence: entries.length + 1, clientActionId: body.clientActionId, action: copy(body.action) });
      return { ok: true };
    },
  };
}

/** Table dependencies for tests: the page's (fake) timers, an in-memory storage, counted UUIDs. */
export function fakeSyncDeps(uuidPrefix: string, overrides: Partial<TableSyncDeps> = {}) {
  const storage = memoryStorage();
  let uuids = 0;
  const deps: TableSyncDeps = {
    online: false,
    fetchGameActions: () => Promise.reject(new Error('no history in this test')),
    postGameAction: () => Promise.reject(new Error('no history in this test')),
    touchLobby: async () => undefined,
    getLobby: async (id: string) => ({ id }),
    touchDraft: async () => undefined,
    storage,
    scheduler: {
      setInterval: (callback, ms) => setInterval(callback, ms),
      clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
    },
    now: () => Date.now(),
    randomUUID: () => `${uuidPrefix}-${(uuids += 1)}`,
    random: () => 0.5,
    ...overrides,
  };
  return { deps, storage };
}
