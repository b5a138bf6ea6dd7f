import { getLobby, isOnline, postGameAction, fetchGameActions, touchDraft, touchLobby } from '../../platform';
import { indexedDbBackupStore } from '../../platform/backupStore';
import type { TableSyncDeps } from './tableSync';

// Looked up on each call, so that importing the module needs no browser.
const pageStorage: TableSyncDeps['storage'] = {
  getItem: (key) => globalThis.localStorage.getItem(key),
  setItem: (key, value) => globalThis.localStorage.setItem(key, value),
  removeItem: (key) => globalThis.localStorage.removeItem(key),
};

/** The page's own table dependencies: the platform's history paths and store, local storage, the page's timers. */
export function browserTableSyncDeps(): TableSyncDeps {
  const uuid = globalThis.crypto?.randomUUID;
  return {
    online: isOnline,
    fetchGameActions,
    postGameAction,
    touchLobby,
    getLobby,
    touchDraft,
    storage: pageStorage,
    backups: indexedDbBackupStore(),
    scheduler: {
      setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
      clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
    },
    now: () => Date.now(),
    randomUUID: typeof uuid === 'function' ? () => globalThis.crypto.randomUUID() : undefined,
    random: () => Math.random(),
  };
}
