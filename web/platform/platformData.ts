import {
  readDeck,
  readFriendship,
  readLobby,
  readLobbyInvite,
  readRecords,
  readUserAccount,
  readUserProfile,
  type ReadNote,
} from './readers';
import type { Lobby, PlatformData } from './records';
import { moveHeldSession } from './session';
import {
  localTableKey,
  PLATFORM_BACKUP_KEY,
  PLATFORM_KEY,
  copyJson,
  deepFreeze,
  readStoredObject,
  rememberSalvaged,
  saveStored,
  writeAfterLoad,
  type DamageKeeping,
  type Salvaged,
} from './storage';

/** Local lobbies and drafts end after five minutes without activity. */
export const IDLE_LIMIT_MS = 300_000;

export interface StoreEnvironment extends DamageKeeping {
  now(): number;
}

export const emptyPlatformData = (): PlatformData => ({
  accounts: [],
  directory: [],
  friendships: [],
  decks: [],
  lobbies: [],
  invites: [],
});

const isDemo = (id: unknown) => typeof id === 'string' && id.startsWith('demo-');

/** Idle time counts from the last change, or from creation for a lobby never changed. */
export const lobbyIdleFor = (lobby: Lobby, now: number) => now - (lobby.lastActivityAt ?? lobby.createdAt);

/**
 * Whether a stored lobby or draft has expired. A stamp ahead of the clock (the clock was set back,
 * or the stamp could not be read) is not idle: the load stamps it with the present, so it expires
 * only after five minutes more.
 */
export const isExpired = (idleFor: number) => idleFor >= IDLE_LIMIT_MS;

/**
 * Reads the store's document and drops what must not outlive a load: the old demo records and
 * lobbies idle for five minutes, with their invites and saved tables. The text is written back
 * only when something was removed or restamped. The answer is the caller's own copy, free to
 * change and save.
 */
export function loadPlatformData(env: StoreEnvironment): PlatformData {
  return copyJson(readPlatformDocument(env));
}

/**
 * The document as `loadPlatformData` reads it, without the copy: its lists are new at each read,
 * but its records are frozen and shared with the next read of the same text. Operations copy a
 * record before they change it and hand out copies only.
 */
export function readPlatformDocument(env: StoreEnvironment): PlatformData {
  const stored = readStoredObject(env, PLATFORM_KEY, PLATFORM_BACKUP_KEY, salvageDocument);
  if (stored.kind === 'absent') return resetDocument(env);
  if (stored.kind === 'unreadable') return readFromDamage(stored.mayWrite ? resetDocument(env) : emptyPlatformData());
  const data = stored.value;

  const now = env.now();
  const removedLobbies = new Set<string>();
  const expired: Lobby[] = [];
  let restamped = false;
  const lobbies: Lobby[] = [];
  for (const lobby of data.lobbies) {
    const idleFor = lobbyIdleFor(lobby, now);
    if (lobby.id === 'public-commander' || isDemo(lobby.hostId)) removedLobbies.add(lobby.id);
    else if (isExpired(idleFor)) {
      removedLobbies.add(lobby.id);
      expired.push(lobby);
    } else if (idleFor < 0 || lobby.createdAt > now) {
      // A stamp ahead of the clock counts as now; the stored records are shared, so this is a new one.
      lobbies.push(trustRecord(restampLobby(lobby, idleFor, now)));
      restamped = true;
    } else lobbies.push(lobby);
  }
  const directory = data.directory.filter((person) => !isDemo(person.id));
  const friendships = data.friendships.filter((f) => !isDemo(f.fromId) && !isDemo(f.toId));
  const invites = data.invites.filter(
    (invite) =>
      !isDemo(invite.fromId) &&
      !isDemo(invite.toId) &&
      invite.lobbyId !== 'public-commander' &&
      !removedLobbies.has(invite.lobbyId),
  );
  const changed =
    restamped ||
    lobbies.length !== data.lobbies.length ||
    directory.length !== data.directory.length ||
    friendships.length !== data.friendships.length ||
    invites.length !== data.invites.length;
  const cleaned: PlatformData = { ...data, lobbies, directory, friendships, invites };
  if ((changed || stored.repaired) && stored.mayWrite) {
    const text = JSON.stringify(cleaned);
    if (writeAfterLoad(env.storage, PLATFORM_KEY, text)) {
      // Every record here is a reader's own answer, which reading its text again gives unchanged.
      rememberSalvaged(salvageDocument, text, frozenLists(cleaned));
      // A local game's saved table is named after its lobby and seat. It goes only with its lobby:
      // while the stored document still holds the lobby (damaged and not yet kept, or not written),
      // a later load or a recovery of that text finds the table with it.
      for (const lobby of expired)
        for (const seat of lobby.players) env.storage.removeItem(localTableKey(lobby.id, seat.userId));
    }
  }
  return repairedLobbyLists.has(data.lobbies) ? readFromDamage(cleaned) : cleaned;
}

/** Documents read from a text that could not be read, or whose lobbies could not all be: a lobby missing from one may have been lost with the damage. */
const fromDamage = new WeakSet<PlatformData>();
function readFromDamage(data: PlatformData): PlatformData {
  fromDamage.add(data);
  return data;
}

/** Whether a lobby missing from this document may have been lost with damage to its stored text. */
export const readFromDamagedText = (data: PlatformData): boolean => fromDamage.has(data);

/**
 * The lobby with its stamps ahead of the clock set to the present. A creation time ahead of the
 * clock beside a readable past activity time changes only itself: the lobby stays as idle as it was.
 */
function restampLobby(lobby: Lobby, idleFor: number, now: number): Lobby {
  const restamped = { ...lobby, createdAt: Math.min(lobby.createdAt, now) };
  if (idleFor < 0) restamped.lastActivityAt = now;
  return restamped;
}

function resetDocument(env: StoreEnvironment): PlatformData {
  const data = emptyPlatformData();
  writeAfterLoad(env.storage, PLATFORM_KEY, JSON.stringify(data));
  return data;
}

const LISTS = ['accounts', 'directory', 'friendships', 'decks', 'lobbies', 'invites'] as const;
type ListName = (typeof LISTS)[number];
type RecordReader = (item: unknown, note: ReadNote) => object | undefined;
const READERS: { [K in ListName]: RecordReader } = {
  accounts: readUserAccount,
  directory: readUserProfile,
  friendships: readFriendship,
  decks: readDeck,
  lobbies: readLobby,
  invites: readLobbyInvite,
};

/** The records the readers made of a stored text: frozen, and trusted as read when saved again. */
const readRecordSet = new WeakSet<object>();

/**
 * What the operations can use of a stored document: each list read by its record's reader, so that
 * every record is of its kind before any operation or view sees it. What a reader had to mend or
 * leave out marks the document as damaged, so its text is kept before it is written again. The
 * answer is shared by every read of the same text, so it is frozen.
 */
function salvageDocument(record: Record<string, unknown>): Salvaged<PlatformData> {
  const note: ReadNote = { damaged: false };
  const value = {} as Record<ListName, readonly object[]>;
  for (const list of LISTS) {
    const listNote: ReadNote = { damaged: false };
    value[list] = Object.freeze(readRecords(record[list], READERS[list], listNote).map(trustRecord));
    if (listNote.damaged && list === 'lobbies') repairedLobbyLists.add(value[list]);
    note.damaged ||= listNote.damaged;
  }
  return { value: value as unknown as PlatformData, damaged: note.damaged };
}

/** Lobby lists read from a text in which some lobby could not be read. */
const repairedLobbyLists = new WeakSet<readonly object[]>();

/** The document's lists, copied and frozen, to be shared with later reads. */
function frozenLists(data: PlatformData): PlatformData {
  const value = {} as Record<ListName, readonly object[]>;
  for (const list of LISTS) value[list] = Object.freeze([...data[list]]);
  return value as unknown as PlatformData;
}

function trustRecord<T extends object>(record: T): T {
  deepFreeze(record);
  readRecordSet.add(record);
  return record;
}

/** At most this many records of a saved document are read again to know its text without a parse. */
const REREAD_LIMIT = 64;

/** Writes the whole document. */
export function savePlatformData(env: StoreEnvironment, data: PlatformData): void {
  const text = JSON.stringify(data);
  saveStored(env.storage, PLATFORM_KEY, text);
  // Storage had room for the document: a session held in memory for want of it may fit now.
  moveHeldSession(env.storage);
  const value = readSavedDocument(data);
  if (value) rememberSalvaged(salvageDocument, text, value);
}

/**
 * What reading a just-saved document would give, without parsing its whole text: the records the
 * readers made are taken as they are, and the few that an operation added or changed are read
 * again from their JSON. Undefined when that is more than a few, or a record would read damaged;
 * then the next load reads the text in full.
 */
function readSavedDocument(data: PlatformData): PlatformData | undefined {
  let reread = 0;
  const value = {} as Record<ListName, readonly object[]>;
  for (const list of LISTS) {
    const records: unknown = data[list];
    if (records === undefined) {
      value[list] = [];
      continue;
    }
    if (!Array.isArray(records)) return undefined;
    const out: object[] = [];
    for (const record of records) {
      if (typeof record === 'object' && record !== null && readRecordSet.has(record)) {
        out.push(record);
        continue;
      }
      reread += 1;
      if (reread > REREAD_LIMIT) return undefined;
      const note: ReadNote = { damaged: false };
      const json = JSON.stringify(record);
      const read = json === undefined ? undefined : READERS[list](JSON.parse(json), note);
      if (!read || note.damaged) return undefined;
      out.push(trustRecord(read));
    }
    value[list] = Object.freeze(out);
  }
  return value as unknown as PlatformData;
}
