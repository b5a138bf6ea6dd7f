import { DraftDataDamagedError, LobbyDataDamagedError, TableClosedError } from '../../platform/errors';
import type { GameActionPost } from '../../platform/servicePaths';
import type { BackupStore } from '../../platform/backupStore';
import { localTableKey, UNKEPT_DAMAGE_TEXT, type DamageKeeping, type KeyValueStorage } from '../../platform/storage';
import type { TableAction } from '../actions';
import { applyTableAction } from '../applyTableAction';
import { restoreLocalTable, saveLocalTable, LOCAL_SAVE_FAILED_TEXT, SAVE_SET_ASIDE_TEXT } from './localTableSave';
import { applyPending, reconcileHistory, type PendingAction } from './reconcileHistory';
import { createTableState } from '../setup';
import type { SyncStatus } from './syncNotice';
import type { TablePlayerSetup, TableState } from '../types';

export const POLL_INTERVAL_MS = 140;
export const LOBBY_WATCH_INTERVAL_MS = 1_000;
export const CONNECTION_INTERRUPTED_TEXT = 'Connection interrupted';
export const ACTION_NOT_CONFIRMED_TEXT = 'Action could not be confirmed';

/** What a table is opened with. A draft duel carries its draft's id as `cubeId`. */
export interface TableSyncInputs {
  players: readonly TablePlayerSetup[];
  startingLife: number;
  seed: number;
  gameId?: string;
  cubeId?: string;
  /** The table's screen failed while showing this table: its save is set aside, not shown again. */
  distrustSave?: boolean;
}

export interface TableSyncScheduler {
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

/** Everything the controller takes from outside; the page hands in the platform, tests hand in fakes. */
export interface TableSyncDeps {
  /** The application has an online-services address. */
  online: boolean;
  /** The history entries after a sequence (an answer that is not a list counts as a failure). */
  fetchGameActions(gameId: string, after: number): Promise<unknown>;
  postGameAction(gameId: string, body: GameActionPost): Promise<unknown>;
  touchLobby(lobbyId: string): Promise<unknown>;
  getLobby(lobbyId: string): Promise<unknown>;
  touchDraft(draftId: string): Promise<unknown>;
  storage: KeyValueStorage;
  /** Where a save that cannot be used is kept when local storage has no room for it. */
  backups?: BackupStore;
  scheduler: TableSyncScheduler;
  now(): number;
  /** A UUID source, where the page has one. */
  randomUUID?: () => string;
  /** A random fraction in [0, 1). */
  random(): number;
}

/** What views draw; a new object whenever anything in it changed. */
export interface TableSyncSnapshot {
  state: TableState;
  status: SyncStatus;
  /** The last error text of the sync notice; empty when there is none. */
  noticeText: string;
  /** The table's lobby, draft or game is gone; final. */
  closed: boolean;
  /** Why it closed where that is not the usual end of an idle table; empty otherwise. */
  closedText: string;
  /** Sequence of the last folded history entry. */
  sequence: number;
  /**
   * The state is the game's: always for a local table, and for an online table once a poll has
   * answered. Until then an online table holds only the fresh state, not the game in progress.
   */
  historyRead: boolean;
  pending: readonly PendingAction[];
}

export interface TableSyncController {
  getSnapshot(): TableSyncSnapshot;
  subscribe(listener: () => void): () => void;
  /**
   * The table's only way to change its state. The promise settles once the action is applied
   * or dropped; an online table's send goes on after it.
   */
  dispatchTableAction(action: TableAction): Promise<void>;
  /** Empties the notice text (the notice's "Dismiss"). */
  dismissNotice(): void;
  /** Whether an action's send (online) or its lobby or draft stamp (local) is queued or on its way. */
  sending(): boolean;
  /**
   * Settles once every send queued so far, and every one queued meanwhile, has run: "sent" when
   * none of them was refused and the table is still open. A way off the table waits for it, so that
   * no action is skipped and no refusal goes untold.
   */
  whenSent(): Promise<SendsOutcome>;
  /** Makes the table active and starts its poll or lobby watch. */
  start(): void;
  /** The view is gone: the table becomes inactive, timers stop, queued sends are skipped. */
  stop(): void;
}

/** How the sends a way off the table waited for ended; a refusal carries the text the table shows for it. */
export type SendsOutcome = { kind: 'sent' } | { kind: 'refused'; text: string } | { kind: 'closed' };

/** The notices of a local table's own save, which a later save that succeeds ends. */
const SAVE_NOTICES: ReadonlySet<string> = new Set([LOCAL_SAVE_FAILED_TEXT, UNKEPT_DAMAGE_TEXT, SAVE_SET_ASIDE_TEXT]);

/** These three carry the sequence their sender expected, so the services can refuse a stale turn change. */
const SEQUENCED: ReadonlySet<string> = new Set(['NEXT_PHASE', 'NEXT_TURN', 'SET_PHASE']);

function textOf(error: unknown, fallback: string): string {
  if (error instanceof Error) return error.message !== '' ? error.message : fallback;
  return typeof error === 'string' && error !== '' ? error : fallback;
}

/** Token and copy ids come from the client action id, so every client creates the same ids. */
function withDerivedIds(action: TableAction, clientActionId: string): TableAction {
  if (action.type === 'CREATE_TOKEN') return { ...action, idPrefix: `token-${clientActionId}` };
  if (action.type === 'CLONE_CARD') return { ...action, copyId: `copy-${clientActionId}` };
  return action;
}

/**
 * Opens a table. An online table (an online application and a game id) starts from the fresh
 * state in "syncing" and replays the game's history; a local two-seat table with a game id takes
 * its saved state when that belongs to the same seating.
 */
export function createTableSync(inputs: TableSyncInputs, deps: TableSyncDeps): TableSyncController {
  const gameId = inputs.gameId || undefined;
  const cubeId = inputs.cubeId || undefined;
  const online = deps.online && gameId !== undefined;
  const fresh = createTableState(inputs.players, inputs.startingLife, inputs.seed);
  const saveKey =
    !online && gameId !== undefined && inputs.players.length === 2
      ? localTableKey(gameId, fresh.localPlayerId)
      : undefined;
  let noticeText = '';
  // The request whose failure the notice tells, where that request runs again: its next answer
  // ends the notice. Null for notices that only the user or a later save end.
  let noticeFrom: 'watch' | 'stamp' | null = null;
  const setNotice = (text: string, from: 'watch' | 'stamp' | null = null) => {
    noticeText = text;
    noticeFrom = from;
  };
  /** A request answered: what its earlier failure said is no longer so. */
  const answered = (from: 'watch' | 'stamp') => {
    if (noticeFrom === from) setNotice('');
  };
  let opened = false;
  // A save that could be kept nowhere is told on the table itself, the screen the user is on.
  const keeping: DamageKeeping = {
    storage: deps.storage,
    backups: deps.backups,
    reportUnkeptDamage: () => {
      setNotice(UNKEPT_DAMAGE_TEXT);
      if (opened) publish();
    },
  };
  const restored =
    saveKey !== undefined
      ? restoreLocalTable(keeping, saveKey, fresh, inputs.distrustSave === true)
      : { state: fresh, setAside: false };
  const opening = restored.state;
  if (restored.setAside && noticeText === '') setNotice(SAVE_SET_ASIDE_TEXT);

  let shown = opening;
  let confirmed = opening;
  let sequence = 0;
  let pending: readonly PendingAction[] = [];
  let status: SyncStatus = online ? 'syncing' : 'local';
  let historyRead = !online;
  let closed = false;
  let closedText = '';
  let active = false;
  let sendChain: Promise<void> = Promise.resolve();
  let localChain: Promise<void> = Promise.resolve();
  // Sends queued and not yet run, and the refusals so far with the last one's text, for the ways off the table.
  let unsent = 0;
  let refusals = 0;
  let refusalText = '';
  let timer: unknown;
  let polling = false;
  let watching = false;

  const listeners = new Set<() => void>();
  let snapshot: TableSyncSnapshot = makeSnapshot();
  opened = true;

  function makeSnapshot(): TableSyncSnapshot {
    return { state: shown, status, noticeText, closed, closedText, sequence, pending, historyRead };
  }
  function publish() {
    const next = makeSnapshot();
    const same = (Object.keys(next) as (keyof TableSyncSnapshot)[]).every((key) => next[key] === snapshot[key]);
    if (same) return;
    snapshot = next;
    for (const listener of [...listeners]) listener();
  }

  /** Replaces the shown state; a local table with a save key writes it at once. */
  function show(next: TableState) {
    if (next === shown) return;
    shown = next;
    if (saveKey === undefined) return;
    if (!saveLocalTable(deps.storage, saveKey, shown)) setNotice(LOCAL_SAVE_FAILED_TEXT);
    // Saves work again (and a set-aside save's notice has been read by then): the table's own save
    // notices end; any other notice stays.
    else if (SAVE_NOTICES.has(noticeText)) setNotice('');
  }

  function stopTimer() {
    if (timer !== undefined) deps.scheduler.clearInterval(timer);
    timer = undefined;
  }

  function close(error?: unknown) {
    if (closed) return;
    closed = true;
    // The services' own closing texts are not shown; the local store's damage is told as such.
    if (error instanceof LobbyDataDamagedError || error instanceof DraftDataDamagedError) closedText = error.message;
    stopTimer();
    publish();
  }

  async function poll() {
    if (polling || closed || !active || gameId === undefined) return;
    polling = true;
    try {
      const answer = await deps.fetchGameActions(gameId, sequence);
      if (!active || closed) return;
      // A body that is not a list carries no text of its own.
      if (!Array.isArray(answer)) throw new Error('');
      const folded = reconcileHistory(confirmed, sequence, pending, answer);
      confirmed = folded.confirmed;
      sequence = folded.sequence;
      pending = folded.pending;
      if (answer.length > 0) show(folded.shown);
      status = 'connected';
      historyRead = true;
      publish();
    } catch (error) {
      if (!active || closed) return;
      if (error instanceof TableClosedError) return close(error);
      status = 'offline';
      setNotice(textOf(error, CONNECTION_INTERRUPTED_TEXT));
      publish();
    } finally {
      polling = false;
    }
  }

  async function watchLobby() {
    if (watching || closed || !active || gameId === undefined) return;
    watching = true;
    try {
      const lobby = await deps.getLobby(gameId);
      if (!active || closed) return;
      if (lobby === null || lobby === undefined) return close();
      answered('watch');
      publish();
    } catch (error) {
      if (!active || closed) return;
      if (error instanceof TableClosedError) return close(error);
      setNotice(textOf(error, CONNECTION_INTERRUPTED_TEXT), 'watch');
      publish();
    } finally {
      watching = false;
    }
  }

  function refused(text: string) {
    refusals += 1;
    refusalText = text;
  }

  async function whenSent(): Promise<SendsOutcome> {
    const before = refusals;
    let chains: Promise<void>[];
    do {
      chains = [sendChain, localChain];
      await Promise.all(chains.map((chain) => chain.catch(() => undefined)));
    } while (chains[0] !== sendChain || chains[1] !== localChain);
    if (closed) return { kind: 'closed' };
    return refusals === before ? { kind: 'sent' } : { kind: 'refused', text: refusalText };
  }

  function dispatchLocal(action: TableAction): Promise<void> {
    const step = async () => {
      if (closed) return;
      try {
        if (cubeId !== undefined) await deps.touchDraft(cubeId);
        else if (gameId !== undefined) await deps.touchLobby(gameId);
      } catch (error) {
        if (error instanceof TableClosedError) return close(error);
        // The stamp keeps the lobby or draft from expiring; its failure is shown, and the action waits for another try.
        setNotice(textOf(error, ACTION_NOT_CONFIRMED_TEXT), 'stamp');
        refused(noticeText);
        return publish();
      }
      if (closed) return;
      answered('stamp');
      show(applyTableAction(shown, action));
      publish();
    };
    unsent += 1;
    const counted = () => step().finally(() => void (unsent -= 1));
    // Actions are applied in dispatch order even when a stamp takes longer than the next one.
    localChain = localChain.then(counted, counted);
    return localChain;
  }

  function dispatchOnline(action: TableAction): Promise<void> {
    if (status !== 'connected' || !active || gameId === undefined) return Promise.resolve();
    const clientActionId = deps.randomUUID ? deps.randomUUID() : `action-${deps.now()}-${deps.random()}`;
    const expectedSequence = SEQUENCED.has(action.type) ? sequence + pending.length : undefined;
    const sent = withDerivedIds(action, clientActionId);
    pending = [...pending, { clientActionId, action: sent }];
    show(applyTableAction(shown, sent));
    publish();

    const body: GameActionPost = {
      action: sent,
      clientActionId,
      ...(expectedSequence === undefined ? {} : { expectedSequence }),
    };
    const send = async () => {
      try {
        if (!active || closed) return;
        await deps.postGameAction(gameId, body);
      } catch (error) {
        if (!active || closed) return;
        if (error instanceof TableClosedError) return close(error);
        pending = pending.filter((item) => item.clientActionId !== clientActionId);
        show(applyPending(confirmed, pending));
        setNotice(textOf(error, ACTION_NOT_CONFIRMED_TEXT));
        refused(noticeText);
        publish();
      } finally {
        unsent -= 1;
      }
    };
    unsent += 1;
    // A step that went wrong must not stop the sends behind it.
    sendChain = sendChain.then(send, send);
    return Promise.resolve();
  }

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    dispatchTableAction(action) {
      if (closed) return Promise.resolve();
      return online ? dispatchOnline(action) : dispatchLocal(action);
    },
    dismissNotice() {
      setNotice('');
      publish();
    },
    sending: () => unsent > 0,
    whenSent,
    start() {
      if (active) return;
      active = true;
      if (closed) return;
      if (online) {
        void poll();
        timer = deps.scheduler.setInterval(() => void poll(), POLL_INTERVAL_MS);
      } else if (gameId !== undefined && cubeId === undefined) {
        timer = deps.scheduler.setInterval(() => void watchLobby(), LOBBY_WATCH_INTERVAL_MS);
      }
    },
    stop() {
      active = false;
      stopTimer();
    },
  };
}
