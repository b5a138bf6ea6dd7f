// The staging store an install fills beside the live one, and the swap that makes it live.
import type { CatalogCard } from './catalogCard';
import {
  CARD_STORE,
  CHANGED_ELSEWHERE_TEXT,
  INCOMPLETE_CATALOG_TEXT,
  INSTALL_MARKER_KEY,
  INTERRUPTED_TEXT,
  STAGING_STORE,
  changeCardDatabase,
  completeTransaction,
  openCardDatabase,
  writeInstallMarker,
} from './cardCatalog';

export const MARKER_FAILED_TEXT =
  'The card catalog could not be installed: local storage has no room to note it. Free some storage space and try again.';

const stagingName = () => `${STAGING_STORE}-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;

/**
 * Creates an empty staging store beside the live one, in a version change of its own. An install
 * that gave up waiting (`abandoned`) may be gone long before the change runs: then it makes nothing.
 */
async function createStaging(name: string, abandoned: () => boolean): Promise<IDBDatabase> {
  const current = await openCardDatabase();
  const { version } = current;
  current.close();
  if (abandoned()) throw new Error(INTERRUPTED_TEXT);
  return changeCardDatabase(version + 1, (db) => {
    if (abandoned()) return false;
    // Only one install runs at a time: any other staging store is what an unfinished one left.
    for (const store of Array.from(db.objectStoreNames))
      if (store.startsWith(STAGING_STORE)) db.deleteObjectStore(store);
    db.createObjectStore(name, { keyPath: 'nameLower' });
    return true;
  });
}

/**
 * Replaces the live store by the staging store in one version change: all or nothing. The change is
 * refused unless the staging store is there (another install may have dropped it meanwhile) and
 * holds every record the install stored in it (else the new catalog is incomplete). `begin` is asked
 * as the change begins, and answers false when the install no longer waits for it: then it makes nothing.
 */
async function promote(version: number, name: string, stored: number, begin: () => boolean): Promise<void> {
  const db = await changeCardDatabase(version + 1, (upgraded, tx, refuse) => {
    if (!begin()) return false;
    if (!upgraded.objectStoreNames.contains(name)) return false;
    if (upgraded.objectStoreNames.contains(CARD_STORE)) upgraded.deleteObjectStore(CARD_STORE);
    const promoted = tx.objectStore(name);
    promoted.name = CARD_STORE;
    const held = promoted.count();
    held.onsuccess = () => {
      if (held.result !== stored) refuse(INCOMPLETE_CATALOG_TEXT);
    };
    return true;
  });
  db.close();
}

/**
 * Drops a staging store after a failure, so its records do not take space. `heldBack` is called when
 * another connection holds the change back: it then waits, maybe for good.
 */
async function drop(name: string, heldBack?: () => void): Promise<void> {
  try {
    const current = await openCardDatabase();
    const { version } = current;
    const present = current.objectStoreNames.contains(name);
    current.close();
    if (!present) return;
    const db = await changeCardDatabase(
      version + 1,
      (upgraded) => {
        if (upgraded.objectStoreNames.contains(name)) upgraded.deleteObjectStore(name);
        return true;
      },
      heldBack,
    );
    db.close();
  } catch {
    // The next install drops it.
  }
}

/**
 * Writes the marker of a catalog about to go live, and returns how to undo it. The marker goes
 * before the swap so that a live catalog never lacks one: when storage has no room for it, the install
 * fails with the previous catalog and its marker as they were.
 */
function markBeforeSwap(version: string | null, n: number): () => void {
  const storage = globalThis.localStorage;
  const previous = storage.getItem(INSTALL_MARKER_KEY);
  try {
    writeInstallMarker(version, n);
  } catch {
    throw new Error(MARKER_FAILED_TEXT);
  }
  return () => {
    // Without a previous catalog no marker may stay; with one, any marker tells the truth (only its
    // presence is read), so a previous text that no longer fits leaves the new one.
    try {
      if (previous === null) storage.removeItem(INSTALL_MARKER_KEY);
      else storage.setItem(INSTALL_MARKER_KEY, previous);
    } catch {
      // See above.
    }
  };
}

export interface StagingStore {
  /** Resolves with the open staging store; made while the download starts, the first batch waits for it. */
  opened: Promise<IDBDatabase>;
  /** Starts writing a batch; resolves with its size once committed. */
  write(db: IDBDatabase, batch: CatalogCard[]): Promise<number>;
  /**
   * Makes the staging store the live catalog with its marker; after a failure nothing of it is live.
   * `wait` bounds the wait for the change to begin (another connection may hold it back for good):
   * given up before it began, the change makes nothing when it runs at last. `begins` is called as
   * the change begins: from then on it is no longer given up.
   */
  swap(
    version: string | null,
    n: number,
    wait: <T>(step: Promise<T>) => Promise<T>,
    begins?: () => void,
  ): Promise<void>;
  /**
   * Drops the staging store unless it was swapped in. One still being made is not waited for: it
   * is made as nothing, or dropped once made. Nor is a drop that another connection holds back: it
   * goes on, and is done when that connection lets go.
   */
  discard(): Promise<void>;
}

/** This install's staging store. Its name carries a suffix of its own, so no install takes another's. */
export function stagingStore(): StagingStore {
  const name = stagingName();
  let changedElsewhere = false;
  let swapped = false;
  const keys = new Set<string>();
  // Whether the making of the staging store has answered, and whether the install stopped waiting for it.
  let settled = false;
  let abandoned = false;
  /** A swap given up before it began, which may still run (and then makes nothing). */
  let givenUp: Promise<unknown> | undefined;
  const opened = createStaging(name, () => abandoned).then(
    (db) => {
      settled = true;
      if (abandoned) {
        // Made after its install had gone: it goes too.
        db.close();
        void drop(name);
        throw new Error(INTERRUPTED_TEXT);
      }
      db.onversionchange = () => {
        changedElsewhere = true;
        db.close();
      };
      return db;
    },
    (error: unknown) => {
      settled = true;
      throw error;
    },
  );
  opened.catch(() => undefined); // awaited by the first batch; a failure must not go unhandled meanwhile

  return {
    opened,
    write(db, batch) {
      let tx: IDBTransaction;
      try {
        tx = db.transaction(name, 'readwrite');
        const store = tx.objectStore(name);
        for (const record of batch) {
          store.put(record);
          keys.add(record.nameLower);
        }
      } catch (error) {
        return Promise.reject(changedElsewhere ? new Error(CHANGED_ELSEWHERE_TEXT) : error);
      }
      return completeTransaction(tx).then(() => batch.length);
    },
    async swap(version, n, wait, begins) {
      if (changedElsewhere) throw new Error(CHANGED_ELSEWHERE_TEXT);
      const db = await opened;
      db.close();
      const unmark = markBeforeSwap(version, n);
      let begun = false;
      let waiting = true;
      const promoting = promote(db.version, name, keys.size, () => {
        begun = waiting;
        if (begun) begins?.();
        return begun;
      });
      promoting.catch(() => undefined); // awaited below; a failure must not go unhandled meanwhile
      try {
        await wait(promoting);
      } catch (error) {
        if (!begun) {
          waiting = false;
          givenUp = promoting;
          unmark();
          throw error;
        }
        // Begun, it ends soon: its outcome is the swap's.
        try {
          await promoting;
        } catch (failure) {
          unmark();
          throw failure;
        }
      }
      swapped = true;
    },
    async discard() {
      if (swapped) return;
      if (!settled) {
        // A database change that has not answered may never answer: the install does not wait for it.
        abandoned = true;
        return;
      }
      await opened.then(
        (db) => db.close(),
        () => undefined,
      );
      // Behind a swap still held back, the drop would be held back as well: it follows that swap.
      if (givenUp)
        void givenUp.then(
          () => drop(name),
          () => drop(name),
        );
      else await new Promise<void>((resolve) => void drop(name, resolve).then(resolve));
    },
  };
}
