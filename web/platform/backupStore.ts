/**
 * Where a damaged stored text goes when local storage has no room for its backup: a small IndexedDB
 * database of its own, one entry per kept text. Nothing reads it back; it is there to recover by hand.
 */

/** Keeps a text under a storage key's name; rejects when it could not be kept. */
export interface BackupStore {
  keep(key: string, text: string): Promise<void>;
}

export const BACKUP_DATABASE = 'quillmere-backups';
export const BACKUP_STORE = 'texts';

/** A kept text, as the database holds it. */
export interface KeptText {
  key: string;
  text: string;
  keptAt: number;
}

function openBackups(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(BACKUP_DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(BACKUP_STORE, { autoIncrement: true });
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('The backup database could not be opened.'));
    request.onblocked = () => reject(new Error('The backup database is blocked.'));
  });
}

/** The IndexedDB backup store; without IndexedDB every keep is refused. */
export function indexedDbBackupStore(
  factory: IDBFactory | undefined = globalThis.indexedDB,
  now = () => Date.now(),
): BackupStore {
  return {
    async keep(key, text) {
      if (!factory) throw new Error('IndexedDB is not available.');
      const db = await openBackups(factory);
      try {
        await new Promise<void>((resolve, reject) => {
          const transaction = db.transaction(BACKUP_STORE, 'readwrite');
          transaction.objectStore(BACKUP_STORE).add({ key, text, keptAt: now() } satisfies KeptText);
          transaction.oncomplete = () => resolve();
          transaction.onerror = () => reject(transaction.error ?? new Error('The backup could not be written.'));
          transaction.onabort = () => reject(transaction.error ?? new Error('The backup could not be written.'));
        });
      } finally {
        db.close();
      }
    },
  };
}

/** Every kept text, oldest first: for recovery by hand and for tests. */
export async function keptTexts(factory: IDBFactory): Promise<KeptText[]> {
  const db = await openBackups(factory);
  try {
    return await new Promise((resolve, reject) => {
      const request = db.transaction(BACKUP_STORE, 'readonly').objectStore(BACKUP_STORE).getAll();
      request.onsuccess = () => resolve(request.result as KeptText[]);
      request.onerror = () => reject(request.error);
    });
  } finally {
    db.close();
  }
}
