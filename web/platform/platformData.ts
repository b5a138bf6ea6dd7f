import type { Deck, Lobby, LobbySeat, PlatformData } from './records';
import {
  localTableKey,
  PLATFORM_BACKUP_KEY,
  PLATFORM_KEY,
  readStoredObject,
  storedRecords,
  writeAfterLoad,
  type KeyValueStorage,
  type Salvaged,
} from './storage';

/** Local lobbies and drafts end after five minutes without activity. */
export const IDLE_LIMIT_MS = 300_000;

export interface StoreEnvironment {
  storage: KeyValueStorage;
  now(): number;
}

const LISTS = ['accounts', 'directory', 'friendships', 'decks', 'lobbies', 'invites'] as const;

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
 * Reads the store's document and drops what must not outlive a load: the old demo records and
 * lobbies idle for five minutes, with their invites and saved tables. The text is written back
 * only when something was removed.
 */
export function loadPlatformData(env: StoreEnvironment): PlatformData {
  const stored = readStoredObject(env.storage, PLATFORM_KEY, PLATFORM_BACKUP_KEY, salvageDocument);
  if (stored.kind !== 'object') return resetDocument(env);
  const data = stored.value;

  const now = env.now();
  const removedLobbies = new Set<string>();
  const lobbies = data.lobbies.filter((lobby) => {
    if (lobby.id === 'public-commander' || isDemo(lobby.hostId)) {
      removedLobbies.add(lobby.id);
      return false;
    }
    if (lobbyIdleFor(lobby, now) >= IDLE_LIMIT_MS) {
      removedLobbies.add(lobby.id);
      // A local game's saved table is named after its lobby and seat.
      for (const seat of lobby.players ?? []) env.storage.removeItem(localTableKey(lobby.id, seat.userId));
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
  if (changed || stored.repaired) writeAfterLoad(env.storage, PLATFORM_KEY, JSON.stringify(cleaned));
  return cleaned;
}

function resetDocument(env: StoreEnvironment): PlatformData {
  const data = emptyPlatformData();
  writeAfterLoad(env.storage, PLATFORM_KEY, JSON.stringify(data));
  return data;
}

/**
 * What the operations can use of a stored document: every list a list of records, and the lists
 * inside lobbies and decks too. Anything else (a null where a record belongs, a number where a list
 * belongs) is left out and the document counts as damaged, so its text is backed up first.
 */
function salvageDocument(record: Record<string, unknown>): Salvaged<PlatformData> {
  const note = { damaged: false };
  const document = { ...record } as Record<string, unknown>;
  for (const list of LISTS) document[list] = storedRecords(record[list], note);
  document.lobbies = (document.lobbies as Lobby[]).map((lobby) => ({
    ...lobby,
    players: storedRecords<LobbySeat>(lobby.players, note).map((seat) =>
      seat.cards === undefined ? seat : { ...seat, cards: storedRecords(seat.cards, note) },
    ),
    messages: storedRecords(lobby.messages, note),
    tags: storedTexts(lobby.tags, note),
  }));
  document.decks = (document.decks as Deck[]).map((deck) => ({ ...deck, cards: storedRecords(deck.cards, note) }));
  return { value: document as unknown as PlatformData, damaged: note.damaged };
}

function storedTexts(value: unknown, note: { damaged: boolean }): string[] {
  if (value === undefined) return [];
  const texts = Array.isArray(value) ? value.filter((item) => typeof item === 'string') : [];
  if (!Array.isArray(value) || texts.length !== value.length) note.damaged = true;
  return texts;
}

/** Writes the whole document. */
export function savePlatformData(env: StoreEnvironment, data: PlatformData): void {
  env.storage.setItem(PLATFORM_KEY, JSON.stringify(data));
}
