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
export type StoredObject =
  | { kind: 'absent' }
  | { kind: 'object'; value: Record<string, unknown> }
  | { kind: 'unreadable' };

/**
 * Reads the JSON object stored under a key. Text that is not a JSON object is first copied to the
 * backup key, so that a damaged store can still be recovered by hand.
 */
export function readStoredObject(storage: KeyValueStorage, key: string, backupKey: string): StoredObject {
  const text = storage.getItem(key);
  if (text === null) return { kind: 'absent' };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    storage.setItem(backupKey, text);
    return { kind: 'unreadable' };
  }
  return { kind: 'object', value: parsed as Record<string, unknown> };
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
