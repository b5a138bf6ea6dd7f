import {
  applyDraftAction,
  createDraft,
  CUBE_LIST,
  draftViewFor,
  type DraftAction,
  type DraftSession,
  type DraftUser,
  type DraftView,
} from '../draft';
import { randomUint32, type PlatformEnvironment } from './environment';
import { DraftDataDamagedError, TableClosedError } from './errors';
import { isExpired } from './platformData';
import { readDraftSession, type ReadNote } from './readers';
import {
  copyJson,
  draftDeckKey,
  DRAFT_SESSIONS_BACKUP_KEY,
  DRAFT_SESSIONS_KEY,
  localTableKey,
  readStoredObject,
  saveStored,
  writeAfterLoad,
  type Salvaged,
} from './storage';

export type DraftSessions = Record<string, DraftSession>;

/**
 * The stored local drafts, without those idle for five minutes; with each removed draft go its
 * players' deck lists and the saved tables of its matches, once the drafts without it are written.
 * A draft stamped ahead of the clock (the clock was set back) counts as active now.
 */
export function loadDraftSessions(env: PlatformEnvironment): DraftSessions {
  const stored = readStoredObject(env, DRAFT_SESSIONS_KEY, DRAFT_SESSIONS_BACKUP_KEY, salvageSessions);
  if (stored.kind === 'absent') return {};
  if (stored.kind === 'unreadable') {
    if (stored.mayWrite) writeAfterLoad(env.storage, DRAFT_SESSIONS_KEY, '{}');
    return readFromDamage({});
  }
  // The salvaged drafts are shared with the next read of the same text: the caller gets a copy.
  const sessions = copyJson(stored.value);
  const now = env.now();
  let changed = stored.repaired;
  const expired: [string, DraftSession][] = [];
  for (const [draftId, session] of Object.entries(sessions)) {
    if (session.lastActivityAt === undefined || session.lastActivityAt > now) {
      session.lastActivityAt = now;
      changed = true;
    }
    if (!isExpired(now - session.lastActivityAt)) continue;
    expired.push([draftId, session]);
    delete sessions[draftId];
    changed = true;
  }
  // While the stored text still holds a draft (damaged and not yet kept, or not written), its decks
  // and tables stay with it.
  if (changed && stored.mayWrite && writeAfterLoad(env.storage, DRAFT_SESSIONS_KEY, JSON.stringify(sessions))) {
    for (const [draftId, session] of expired) {
      for (const player of session.players) {
        env.storage.removeItem(draftDeckKey(player.id, draftId));
        for (const match of session.matches) env.storage.removeItem(localTableKey(match.id, player.id));
      }
    }
  }
  return stored.repaired ? readFromDamage(sessions) : sessions;
}

/** Drafts read from a text that could not be read whole: a draft missing from them may have been lost with the damage. */
const fromDamage = new WeakSet<DraftSessions>();
function readFromDamage(sessions: DraftSessions): DraftSessions {
  fromDamage.add(sessions);
  return sessions;
}

/**
 * The drafts that can be read, each by the session reader under its own id. Anything else under a
 * draft id (null, a number, a draft without an id of its own) is left out, and whatever a reader
 * mended marks the stored text as damaged, so it is kept before it is written again.
 */
function salvageSessions(record: Record<string, unknown>): Salvaged<DraftSessions> {
  const sessions: DraftSessions = {};
  const note: ReadNote = { damaged: false };
  for (const [draftId, stored] of Object.entries(record)) {
    const session = readDraftSession(stored, note);
    if (session && session.id === draftId) {
      Object.defineProperty(sessions, draftId, {
        value: session,
        enumerable: true,
        writable: true,
        configurable: true,
      });
    } else note.damaged = true;
  }
  return { value: sessions, damaged: note.damaged };
}

export function saveDraftSessions(env: PlatformEnvironment, sessions: DraftSessions): void {
  saveStored(env.storage, DRAFT_SESSIONS_KEY, JSON.stringify(sessions));
}

function storedSession(sessions: DraftSessions, draftId: string): DraftSession {
  if (!Object.hasOwn(sessions, draftId))
    throw fromDamage.has(sessions) ? new DraftDataDamagedError() : new TableClosedError();
  return sessions[draftId];
}

export function listDraftSessionsLocal(env: PlatformEnvironment, user: DraftUser) {
  return Object.values(loadDraftSessions(env))
    .filter((session) => session.players.some((player) => player.id === user.id))
    .map(({ id, name, phase }) => ({ id, name, phase }));
}

/** A new local draft on the built-in list, with a short id that doubles as its join code. */
export function openNewDraftLocal(env: PlatformEnvironment, user: DraftUser, name: string, size: number): DraftView {
  const id = env.randomUUID().slice(0, 8).toUpperCase();
  const session = createDraft(id, user, { name, size }, randomUint32(env), CUBE_LIST.cards);
  session.lastActivityAt = env.now();
  const sessions = loadDraftSessions(env);
  sessions[id] = session;
  saveDraftSessions(env, sessions);
  return draftViewFor(session, user.id);
}

export function fetchDraftLocal(env: PlatformEnvironment, draftId: string, user: DraftUser): DraftView {
  return draftViewFor(storedSession(loadDraftSessions(env), draftId), user.id);
}

export function sendDraftActionLocal(
  env: PlatformEnvironment,
  draftId: string,
  user: DraftUser,
  action: DraftAction,
): DraftView {
  const sessions = loadDraftSessions(env);
  const next = applyDraftAction(storedSession(sessions, draftId), user, action);
  next.lastActivityAt = env.now();
  sessions[draftId] = next;
  saveDraftSessions(env, sessions);
  return draftViewFor(next, user.id);
}

/** Keeps a local draft alive; its duel tables call this on every action. */
export function touchDraftLocal(env: PlatformEnvironment, draftId: string): void {
  const sessions = loadDraftSessions(env);
  storedSession(sessions, draftId).lastActivityAt = env.now();
  saveDraftSessions(env, sessions);
}
