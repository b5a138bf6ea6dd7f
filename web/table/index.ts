export * from './types';
export type { TableAction, TableActionType } from './actions';
export type { AssistedEffect, AssistedEffectStep } from './assistedEffects';
export type { LibraryCard } from './library';
export { applyTableAction } from './applyTableAction';
export { applyAssistedEffects, findAssistedEffect } from './assistedEffects';
export { cardPalette } from './palette';
export { controlAnnotation } from './controlAnnotation';
export { drawCards } from './draw';
export { buildLibrary } from './library';
export { appendLog, playerName } from './log';
export { basicLandColor, seatManaColors } from './manaColors';
export { payManaCost } from './payment';
export { humanSeats, pushResolutionItem, resetPriority } from './priority';
export { createTableState } from './setup';
export { seededShuffle } from './shuffle';
export { zoneCards, zoneOrderBound } from './zones';
export { activeGameKey, restoreActiveGame, storeActiveGame, type ActiveGame } from './activeGame';
export { isTableState, LOCAL_SAVE_FAILED_TEXT } from './localTableSave';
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
