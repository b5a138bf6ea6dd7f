/** The part of web storage the platform uses; tests hand in an in-memory one. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export const PLATFORM_KEY = 'quillmere.platform.v1';
export const PLATFORM_BACKUP_KEY = 'quillmere.platform.backup.v1';
export const SESSION_KEY = 'quillmere.session.v1';
export const REMOTE_TOKEN_KEY = 'quillmere.remote-token.v1';
export const DRAFT_SESSIONS_KEY = 'quillmere.cube.sessions.v1';
export const DRAFT_SESSIONS_BACKUP_KEY = 'quillmere.cube.sessions.backup.v1';

/** The deck-building list of one player in one draft. */
export const draftDeckKey = (playerId: string, draftId: string) => `quillmere.cube.active.${playerId}.deck.${draftId}`;
/** The saved state of a local two-seat table, keyed by game id and the local seat. */
export const localTableKey = (gameId: string, playerId: string) => `quillmere.cube.game.${gameId}.${playerId}`;

/** What reading a stored JSON object found: nothing stored, an object, or text that is not one. */
export type StoredObject<T = Record<string, unknown>> =
  | { kind: 'absent' }
  | { kind: 'object'; value: T; repaired: boolean }
  | { kind: 'unreadable' };

/** What a reader kept of a stored object, and whether it had to leave something out to do so. */
export interface Salvaged<T> {
  value: T;
  damaged: boolean;
}

const asIs = <T>(record: Record<string, unknown>): Salvaged<T> => ({ value: record as T, damaged: false });

/**
 * Reads the JSON object stored under a key and keeps what `salvage` can use of it. Before anything
 * of a damaged text is lost (text that is not a JSON object, or an object that `salvage` had to
 * repair), the text is copied to the backup key, so that the store can still be recovered by hand.
 * Never throws for what storage holds.
 */
export function readStoredObject<T = Record<string, unknown>>(
  storage: KeyValueStorage,
  key: string,
  backupKey: string,
  salvage: (record: Record<string, unknown>) => Salvaged<T> = asIs,
): StoredObject<T> {
  const text = storage.getItem(key);
  if (text === null) return { kind: 'absent' };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  if (!isRecord(parsed)) {
    keepBackup(storage, backupKey, text);
    return { kind: 'unreadable' };
  }
  const kept = salvage(parsed);
  if (kept.damaged) keepBackup(storage, backupKey, text);
  return { kind: 'object', value: kept.value, repaired: kept.damaged };
}

/**
 * Copies a damaged text to the backup key. A backup already there is an older damaged text that
 * nobody has recovered yet, so it is kept rather than overwritten by a later fault; a write that
 * storage refuses (its quota is full) is given up, since the load must go on without it.
 */
function keepBackup(storage: KeyValueStorage, backupKey: string, text: string): void {
  try {
    if (storage.getItem(backupKey) === null) storage.setItem(backupKey, text);
  } catch {
    // No room for a backup: the damaged text stays in place until the store next writes it.
  }
}

/** A plain JSON object: not null, not a list. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The plain objects of a stored list; any other item, or a value that is not a list at all, is
 * left out and marks the record as damaged. An absent list is simply empty.
 */
export function storedRecords<T>(value: unknown, note: { damaged: boolean }): T[] {
  if (value === undefined) return [];
  if (!Array.isArray(value)) {
    note.damaged = true;
    return [];
  }
  const kept = value.filter(isRecord);
  if (kept.length !== value.length) note.damaged = true;
  return kept as T[];
}

/**
 * Writes what a load cleaned up. The load has its answer either way, so a write that storage
 * refuses is left to the next change, which writes the whole document again.
 */
export function writeAfterLoad(storage: KeyValueStorage, key: string, text: string): void {
  try {
    storage.setItem(key, text);
  } catch {
    // Storage is full: the cleaned document is written again by the next operation that saves.
  }
}

/** An in-memory storage, for tests and benchmarks. */
export function memoryStorage(initial: Record<string, string> = {}): KeyValueStorage & { map: Map<string, string> } {
  const map = new Map(Object.entries(initial));
  return {
    map,
    getItem: (key) => (map.has(key) ? map.get(key)! : null),
    setItem: (key, value) => void map.set(key, String(value)),
    removeItem: (key) => void map.delete(key),
  };
}
