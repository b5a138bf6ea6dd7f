// The catalog's storage: the IndexedDB database of card records, the install marker and the
// artwork overrides in local storage, and the event that tells views an override changed.
import { indexedDbBackupStore } from '../platform/backupStore';
import { keepingOver, readStoredObject, saveStored, type DamageKeeping } from '../platform/storage';
import { catalogKey, isCatalogCard, type CatalogCard } from './catalogCard';

export const CARD_DATABASE_NAME = 'quillmere-card-database';
export const CARD_STORE = 'cards';
/**
 * Where an install writes before it replaces the live store, so a failed install loses nothing.
 * Each install's store carries its own suffix, so no install can take another's for its own.
 */
export const STAGING_STORE = 'cards-staging';
export const INSTALL_MARKER_KEY = 'quillmere.cards.installed.v2';
export const ARTWORK_OVERRIDES_KEY = 'quillmere.card-artwork.v1';
export const ARTWORK_CHANGED_EVENT = 'quillmere:artwork-changed';

export const OPEN_FAILED_TEXT = 'Could not open the local card database.';
export const SAVE_FAILED_TEXT = 'Could not save the card database.';
export const INTERRUPTED_TEXT = 'Card database installation was interrupted.';
export const CHANGED_ELSEWHERE_TEXT =
  'The card database was changed by another install at the same time. The catalog was left as it was; try again.';
export const INCOMPLETE_CATALOG_TEXT = 'The new card catalog was incomplete. The previous catalog is kept; try again.';

/**
 * Opens the card database at its current version, creating it with its store on the first open.
 * A connection closes itself when another one wants to change the version, so an install is
 * never blocked by a reader.
 */
export function openCardDatabase(): Promise<IDBDatabase> {
  return openAt(undefined, (db) => {
    if (!db.objectStoreNames.contains(CARD_STORE)) db.createObjectStore(CARD_STORE, { keyPath: 'nameLower' });
    return true;
  });
}

/**
 * Opens the card database at `version` and runs `upgrade` in that version change. Resolves only
 * when the change really ran: another install may have reached that version first, in which case
 * nothing of ours happened. `upgrade` answers false to undo the change (what it expects is not
 * there), and this rejects with the text that another install changed the database; or it calls
 * `refuse` with the reason's text to undo it later in the change (what a request of its own found).
 * `heldBack` is called when another connection does not let go, so the change waits for it.
 */
export function changeCardDatabase(
  version: number,
  upgrade: (db: IDBDatabase, tx: IDBTransaction, refuse: (text: string) => void) => boolean,
  heldBack?: () => void,
): Promise<IDBDatabase> {
  return openAt(version, upgrade, heldBack);
}

function openAt(
  version: number | undefined,
  upgrade: (db: IDBDatabase, tx: IDBTransaction, refuse: (text: string) => void) => boolean,
  heldBack?: () => void,
): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request =
        version === undefined ? indexedDB.open(CARD_DATABASE_NAME) : indexedDB.open(CARD_DATABASE_NAME, version);
    } catch (error) {
      reject(error instanceof Error ? error : new Error(OPEN_FAILED_TEXT));
      return;
    }
    let upgraded = false;
    let refused: string | undefined;
    request.onblocked = () => heldBack?.();
    request.onupgradeneeded = () => {
      const tx = request.transaction!;
      const refuse = (text: string) => {
        refused = text;
        tx.abort();
      };
      if (upgrade(request.result, tx, refuse)) upgraded = true;
      else refuse(CHANGED_ELSEWHERE_TEXT);
    };
    request.onsuccess = () => {
      const db = request.result;
      if (version !== undefined && !upgraded) {
        db.close();
        reject(new Error(CHANGED_ELSEWHERE_TEXT));
        return;
      }
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => {
      if (refused !== undefined) reject(new Error(refused));
      // A version already passed by another install is just as much a change made elsewhere.
      else if (version !== undefined && request.error?.name === 'VersionError')
        reject(new Error(CHANGED_ELSEWHERE_TEXT));
      else reject(request.error ?? new Error(OPEN_FAILED_TEXT));
    };
  });
}

/** Runs one transaction to completion, rejecting with its error or the texts of a failed save. */
export function completeTransaction(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error(SAVE_FAILED_TEXT));
    tx.onabort = () => reject(tx.error ?? new Error(INTERRUPTED_TEXT));
  });
}

/** Resolves a request's result, or rejects with its error. */
export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(OPEN_FAILED_TEXT));
  });
}

/** Runs a read of the live store on its own connection; a database without the store reads as empty. */
export async function readCards<T>(read: (store: IDBObjectStore) => IDBRequest<T> | Promise<T>, empty: T): Promise<T> {
  const db = await openCardDatabase();
  try {
    if (!db.objectStoreNames.contains(CARD_STORE)) return empty;
    const answer = read(db.transaction(CARD_STORE, 'readonly').objectStore(CARD_STORE));
    return await (answer instanceof Promise ? answer : requestResult(answer));
  } finally {
    db.close();
  }
}

/** Whether the install marker is present (what is stored in it is never read). */
export const hasInstallMarker = () => globalThis.localStorage.getItem(INSTALL_MARKER_KEY) !== null;

/** Writes the install marker after a completed install. */
export function writeInstallMarker(version: string | null, count: number): void {
  globalThis.localStorage.setItem(INSTALL_MARKER_KEY, JSON.stringify({ version, count }));
}

/** Where a damaged overrides text is kept before a new choice is written over it. */
export const ARTWORK_OVERRIDES_BACKUP_KEY = 'quillmere.card-artwork.backup.v1';

/** What a damaged overrides text is to the store's reader: an entry that is no catalog record. */
const salvageOverrides = (record: Record<string, unknown>) => ({
  value: record,
  damaged: Object.values(record).some((value) => !isCatalogCard(value)),
});

/**
 * Local storage and the backup database, as the platform keeps its own records: a damaged text goes
 * under the backup key, an older one there to the backup database first. Looked up on each call, so
 * that importing the module needs no browser.
 */
const artworkKeeping = (): DamageKeeping => ({ storage: globalThis.localStorage, backups: indexedDbBackupStore() });

/**
 * The stored artwork overrides by lower-case name. Unreadable text counts as none; entries that are
 * not catalog records are skipped. Damaged text is kept before anything can be written over it. A
 * Map, so names like "__proto__" stay plain keys.
 */
export function readArtworkOverrides(keeping = artworkKeeping()): Map<string, CatalogCard> {
  const overrides = new Map<string, CatalogCard>();
  const stored = readStoredObject(keeping, ARTWORK_OVERRIDES_KEY, ARTWORK_OVERRIDES_BACKUP_KEY, salvageOverrides);
  if (stored.kind !== 'object') return overrides;
  for (const [key, value] of Object.entries(stored.value)) if (isCatalogCard(value)) overrides.set(key, value);
  return overrides;
}

/**
 * Changes the stored overrides map (Object.fromEntries defines own properties, "__proto__" included).
 * A damaged stored text is kept first, and the change waits while it is on its way to the backup
 * database; when it could be kept nowhere the change is refused rather than lose the user's earlier
 * choices.
 */
export async function changeArtworkOverrides(change: (overrides: Map<string, CatalogCard>) => void): Promise<void> {
  const keeping = artworkKeeping();
  readArtworkOverrides(keeping);
  await keepingOver(keeping.storage, ARTWORK_OVERRIDES_KEY);
  // Read again: the text may have changed meanwhile (another window's choice).
  const overrides = readArtworkOverrides(keeping);
  change(overrides);
  saveStored(keeping.storage, ARTWORK_OVERRIDES_KEY, JSON.stringify(Object.fromEntries(overrides)));
}

/** Tells every view that the override of a name (given in lower case) changed. */
export function announceArtworkChange(name: string): void {
  globalThis.dispatchEvent(new CustomEvent(ARTWORK_CHANGED_EVENT, { detail: catalogKey(name) }));
}
