import type { BackupStore } from './backupStore';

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

/**
 * What reading a stored JSON object found: nothing stored, an object, or text that is not one.
 * `mayWrite` tells whether the load may write over the stored text: always for a sound text, and
 * for a damaged one only once its original has been kept somewhere.
 */
export type StoredObject<T = Record<string, unknown>> =
  | { kind: 'absent' }
  | { kind: 'object'; value: T; repaired: boolean; mayWrite: boolean }
  | { kind: 'unreadable'; mayWrite: boolean };

/** What a reader kept of a stored object, and whether it had to leave something out to do so. */
export interface Salvaged<T> {
  value: T;
  damaged: boolean;
}

/** The storage a load reads, and where a damaged text goes when local storage has no room for it. */
export interface DamageKeeping {
  storage: KeyValueStorage;
  /** The second place for a damaged text (IndexedDB in the page). */
  backups?: BackupStore;
  /** Told, once per damaged text, that it could be kept nowhere. */
  reportUnkeptDamage?: () => void;
}

/** The notice a user gets once when damaged data could be kept nowhere. */
export const UNKEPT_DAMAGE_TEXT = 'Damaged local data was found and could not be backed up.';
/** The failure of a change while such data is in place: it is not written over. */
export const UNKEPT_SAVE_TEXT = 'Damaged local data could not be backed up, so this change was not saved.';

const asIs = <T>(record: Record<string, unknown>): Salvaged<T> => ({ value: record as T, damaged: false });

/**
 * Reads the JSON object stored under a key and keeps what `salvage` can use of it. A damaged text
 * (not a JSON object, or an object that `salvage` had to repair) is kept before anything of it can
 * be lost: under the backup key, or where local storage is full in the backup store. Until it is
 * kept the load works on its repair in memory and leaves the stored text as it is.
 * Never throws for what storage holds.
 */
export function readStoredObject<T = Record<string, unknown>>(
  keeping: DamageKeeping,
  key: string,
  backupKey: string,
  salvage: (record: Record<string, unknown>) => Salvaged<T> = asIs,
): StoredObject<T> {
  const text = keeping.storage.getItem(key);
  if (text === null) return { kind: 'absent' };
  const kept = salvageText(text, salvage);
  if (!kept) return { kind: 'unreadable', mayWrite: keepDamaged(keeping, key, backupKey, text) };
  const mayWrite = kept.damaged ? keepDamaged(keeping, key, backupKey, text) : true;
  return { kind: 'object', value: kept.value, repaired: kept.damaged, mayWrite };
}

/** What one salvage made of the last text it read: null for a text that is not a JSON object. */
interface SalvagedText {
  text: string;
  kept: Salvaged<unknown> | null;
}
const lastSalvaged = new WeakMap<object, SalvagedText>();

/**
 * Parses a stored text and salvages it, once per distinct text: what a salvage makes of a text
 * depends on nothing else, so the answer for the text it read last is kept and given again while
 * storage holds that same text, compared by value. Whatever another tab or window writes is a
 * different text and is read afresh. The kept value is shared by every read of that text, so
 * callers never change it: they copy what they change.
 */
function salvageText<T>(text: string, salvage: (record: Record<string, unknown>) => Salvaged<T>): Salvaged<T> | null {
  const last = salvage === asIs ? undefined : lastSalvaged.get(salvage);
  if (last && last.text === text) return last.kept as Salvaged<T> | null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  const kept = isRecord(parsed) ? salvage(parsed) : null;
  if (salvage !== asIs) lastSalvaged.set(salvage, { text, kept });
  return kept;
}

/**
 * Tells a salvage what it would make of a text that was just written, so the next read of it needs
 * no parse. Only for a value that reading the text again gives exactly, undamaged.
 */
export function rememberSalvaged<T>(
  salvage: (record: Record<string, unknown>) => Salvaged<T>,
  text: string,
  value: T,
): void {
  lastSalvaged.set(salvage, { text, kept: { value, damaged: false } });
}

/** A deep copy of a JSON value; objects without a prototype stay so. */
export function copyJson<T>(value: T): T {
  if (typeof value !== 'object' || value === null) return value;
  if (Array.isArray(value)) return value.map(copyJson) as T;
  const out: Record<string, unknown> = Object.getPrototypeOf(value) === null ? Object.create(null) : {};
  for (const key of Object.keys(value)) {
    const item = (value as Record<string, unknown>)[key];
    if (key === '__proto__')
      Object.defineProperty(out, key, { value: copyJson(item), enumerable: true, writable: true, configurable: true });
    else out[key] = copyJson(item);
  }
  return out as T;
}

/** Freezes a JSON value and everything in it. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    for (const item of Object.values(value)) deepFreeze(item);
    Object.freeze(value);
  }
  return value;
}

type KeepState = 'pending' | 'kept' | 'lost';
interface Keeping {
  text: string;
  state: KeepState;
  /** Resolves when the state is no longer pending. */
  over: Promise<void>;
}
/** Damaged texts the backup key could not take at once, per storage and key, with how keeping went. */
const unkeptTexts = new WeakMap<KeyValueStorage, Map<string, Keeping>>();

/**
 * A backup store that has not answered in this time counts as unavailable: the user is told, and an
 * answer that comes later still counts.
 */
export const BACKUP_ANSWER_LIMIT_MS = 5_000;

/**
 * Keeps a damaged text and tells whether it is kept. The backup key is the first place. A backup
 * already there is an older damaged text that nobody has recovered yet: it is handed to the backup
 * store first, and only once the store has it does the newer text take the key, so the key holds
 * the newest damage and an older one is lost only when it is safe in the store. Where the key has
 * no room, the text goes to the store itself. The store answers later: until it has, the text
 * counts as not kept; when it cannot, or does not answer in time, the user is told once.
 */
function keepDamaged(keeping: DamageKeeping, key: string, backupKey: string, text: string): boolean {
  const { storage } = keeping;
  const pending = unkeptTexts.get(storage)?.get(key);
  if (pending && pending.text === text) return pending.state === 'kept';
  let older: string | null = null;
  try {
    const backup = storage.getItem(backupKey);
    if (backup === text) return true;
    if (backup === null) {
      storage.setItem(backupKey, text);
      return true;
    }
    older = backup;
  } catch {
    // No room under the backup key: the backup store is tried.
  }
  let over!: () => void;
  const entry: Keeping = { text, state: 'pending', over: new Promise((resolve) => (over = resolve)) };
  const byKey = unkeptTexts.get(storage) ?? new Map<string, Keeping>();
  byKey.set(key, entry);
  unkeptTexts.set(storage, byKey);
  const lost = () => {
    if (entry.state !== 'pending') return;
    entry.state = 'lost';
    over();
    keeping.reportUnkeptDamage?.();
  };
  const store = keeping.backups;
  if (!store) {
    lost();
    return false;
  }
  const timer = setTimeout(lost, BACKUP_ANSWER_LIMIT_MS);
  const settle = (kept: boolean) => {
    clearTimeout(timer);
    if (!kept) return lost();
    entry.state = 'kept';
    over();
  };
  // A store that throws at once fails like one that rejects. Each text is kept under the name it was
  // found under: the older one under the backup key, which many records may share.
  const keepText = (name: string, kept: string) => Promise.resolve().then(() => store.keep(name, kept));
  const keepInStore = () =>
    keepText(key, text).then(
      () => settle(true),
      () => settle(false),
    );
  if (older === null) void keepInStore();
  else {
    const replaced = older;
    keepText(backupKey, replaced).then(
      () => (takeBackupKey(storage, backupKey, replaced, text) ? settle(true) : keepInStore()),
      () => settle(false),
    );
  }
  return false;
}

/** Puts a text under the backup key in place of the one there; false when the key changed or is full. */
function takeBackupKey(storage: KeyValueStorage, backupKey: string, replaced: string, text: string): boolean {
  try {
    if (storage.getItem(backupKey) !== replaced) return false;
    storage.setItem(backupKey, text);
    return true;
  } catch {
    return false;
  }
}

/**
 * Waits until the keeping of the damaged text a read found under `key` is no longer under way, kept
 * or not (at most the backup store's answer time); at once when none is under way. A change the user
 * makes then waits for the backup rather than being refused while it is on its way.
 */
export function keepingOver(storage: KeyValueStorage, key: string): Promise<void> {
  return unkeptTexts.get(storage)?.get(key)?.over ?? Promise.resolve();
}

/**
 * Writes a changed record. When the stored text is a damaged one that could not be kept, the change
 * is refused rather than written over the only copy of the user's data.
 */
export function saveStored(storage: KeyValueStorage, key: string, text: string): void {
  const unkept = unkeptTexts.get(storage)?.get(key);
  if (unkept && unkept.state !== 'kept' && storage.getItem(key) === unkept.text) throw new Error(UNKEPT_SAVE_TEXT);
  storage.setItem(key, text);
}

/** A plain JSON object: not null, not a list. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Writes what a load cleaned up, and tells whether it was written. The load has its answer either
 * way, so a write that storage refuses is left to the next change, which writes the whole document
 * again.
 */
export function writeAfterLoad(storage: KeyValueStorage, key: string, text: string): boolean {
  try {
    storage.setItem(key, text);
    return true;
  } catch {
    // Storage is full: the cleaned document is written again by the next operation that saves.
    return false;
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
