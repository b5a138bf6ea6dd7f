// Small tables built in code for the tests and the benchmark.
import type { GameActionPost } from '../platform/servicePaths';
import { memoryStorage } from '../platform/storage';
import { createTableState } from './setup';
import type { TableSyncDeps } from './tableSync';
import type { TableDeckEntry, TableCard, TablePlayerSetup, TableState, Zone } from './types';

/** A seat named after its id in capitals, one deck entry per name. */
export function seat(id: string, names: readonly string[] = [], extra: Partial<TablePlayerSetup> = {}): TablePlayerSetup {
  const cards: TableDeckEntry[] = names.map((name) => ({ name, quantity: 1 }));
  return { id, name: id.toUpperCase(), avatar: id.slice(0, 2), commander: '', cards, local: false, ...extra };
}

export type SeatLayout = Partial<Record<Zone, readonly string[]>>;

/**
 * A table whose cards sit where the layout says. Each seat's cards get ids "<seat>-card-<i>" in
 * the order the layout lists them (zone by zone as written), with orders 0, 1, 2... per zone.
 * Mana costs come from `costs`, keyed by card name.
 */
export function tableWith(
  layout: Record<string, SeatLayout>,
  options: { costs?: Record<string, string>; colors?: TablePlayerSetup['manaColors'] } = {},
): TableState {
  const seats = Object.entries(layout).map(([id, zones]) => {
    const names = Object.values(zones).flatMap((list) => [...(list ?? [])]);
    const cards = names.map((name) => ({ name, quantity: 1, manaCost: options.costs?.[name] ?? '' }));
    return seat(id, [], { cards, manaColors: options.colors, local: id === 'p1' });
  });
  const state = createTableState(seats);
  const cards: Record<string, TableCard> = { ...state.cards };
  for (const [id, zones] of Object.entries(layout)) {
    let i = 0;
    for (const [zone, list] of Object.entries(zones) as [Zone, readonly string[]][]) {
      list.forEach((_name, order) => {
        const cardId = `${id}-card-${i}`;
        i += 1;
        cards[cardId] = { ...cards[cardId], zone, order, revealed: zone !== 'library' && zone !== 'hand' };
      });
    }
  }
  return { ...state, cards };
}

/** Freezes a value and everything under it, to prove the reducer never writes to its input. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.keys(value)) deepFreeze((value as Record<string, unknown>)[key]);
  }
  return value;
}

export const logTexts = (state: TableState) => state.log.map((entry) => entry.message);
export const lastLog = (state: TableState) => state.log.at(-1)?.message;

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
