export {
  ACTIVE_GAME_BACKUP_KEY,
  activeGameKey,
  restoreActiveGame,
  storeActiveGame,
  type ActiveGame,
} from './activeGame';
export { LOCAL_SAVE_FAILED_TEXT, SAVE_SET_ASIDE_TEXT, TABLE_BACKUP_KEY } from './localTableSave';
export {
  applyPending,
  HISTORY_GAP_TEXT,
  HistoryGapError,
  reconcileHistory,
  type HistoryEntry,
  type PendingAction,
  type ReconciledHistory,
} from './reconcileHistory';
export { syncNotice, type SyncNotice, type SyncStatus } from './syncNotice';
export {
  ACTION_NOT_CONFIRMED_TEXT,
  CONNECTION_INTERRUPTED_TEXT,
  createTableSync,
  LOBBY_WATCH_INTERVAL_MS,
  POLL_INTERVAL_MS,
  type TableSyncController,
  type TableSyncDeps,
  type TableSyncInputs,
  type TableSyncScheduler,
  type TableSyncSnapshot,
} from './tableSync';
