import { readDeck, readFriendship, readLobby, readLobbyInvite, readRecords, readUserAccount, readUserProfile, type ReadNote } from './readers';
import type { Lobby, PlatformData } from './records';
import {
  localTableKey,
  PLATFORM_BACKUP_KEY,
  PLATFORM_KEY,
  readStoredObject,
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
 * Whether a stored lobby or draft has expired. A stamp further in the future than the limit can
 * only be damage (the reader turns an unreadable one into the epoch), so it counts as idle too.
 */
export const isExpired = (idleFor: number) => idleFor >= IDLE_LIMIT_MS || idleFor <= -IDLE_LIMIT_MS;

/**
 * Reads the store's document and drops what must not outlive a load: the old demo records and
 * lobbies idle for five minutes, with their invites and saved tables. The text is written back
 * only when something was removed.
 */
export function loadPlatformData(env: StoreEnvironment): PlatformData {
  const stored = readStoredObject(env, PLATFORM_KEY, PLATFORM_BACKUP_KEY, salvageDocument);
  if (stored.kind === 'absent') return resetDocument(env);
  if (stored.kind === 'unreadable') return stored.mayWrite ? resetDocument(env) : emptyPlatformData();
  const data = stored.value;

  const now = env.now();
  const removedLobbies = new Set<string>();
  const lobbies = data.lobbies.filter((lobby) => {
    if (lobby.id === 'public-commander' || isDemo(lobby.hostId)) {
      removedLobbies.add(lobby.id);
      return false;
    }
    if (isExpired(lobbyIdleFor(lobby, now))) {
      removedLobbies.add(lobby.id);
      // A local game's saved table is named after its lobby and seat.
      for (const seat of lobby.players) env.storage.removeItem(localTableKey(lobby.id, seat.userId));
      return false;
    }
    return true;
  });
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
    lobbies.length !== data.lobbies.length ||
    directory.length !== data.directory.length ||
    friendships.length !== data.friendships.length ||
    invites.length !== data.invites.length;
  const cleaned: PlatformData = { ...data, lobbies, directory, friendships, invites };
  if ((changed || stored.repaired) && stored.mayWrite) writeAfterLoad(env.storage, PLATFORM_KEY, JSON.stringify(cleaned));
  return cleaned;
}

function resetDocument(env: StoreEnvironment): PlatformData {
  const data = emptyPlatformData();
  writeAfterLoad(env.storage, PLATFORM_KEY, JSON.stringify(data));
  return data;
}

/**
 * What the operations can use of a stored document: each list read by its record's reader, so that
 * every record is of its kind before any operation or view sees it. What a reader had to mend or
 * leave out marks the document as damaged, so its text is kept before it is written again.
 */
function salvageDocument(record: Record<string, unknown>): Salvaged<PlatformData> {
  const note: ReadNote = { damaged: false };
  const value: PlatformData = {
    accounts: readRecords(record.accounts, readUserAccount, note),
    directory: readRecords(record.directory, readUserProfile, note),
    friendships: readRecords(record.friendships, readFriendship, note),
    decks: readRecords(record.decks, readDeck, note),
    lobbies: readRecords(record.lobbies, readLobby, note),
    invites: readRecords(record.invites, readLobbyInvite, note),
  };
  return { value, damaged: note.damaged };
}

/** Writes the whole document. */
export function savePlatformData(env: StoreEnvironment, data: PlatformData): void {
  saveStored(env.storage, PLATFORM_KEY, JSON.stringify(data));
}
