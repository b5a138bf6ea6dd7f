import type { KeyValueStorage } from '../../platform/storage';
import type { TableState } from '../types';

export const LOCAL_SAVE_FAILED_TEXT = 'Local game could not be saved. Keep this table open until the match ends.';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value: unknown) => typeof value === 'string';
const isNumber = (value: unknown) => typeof value === 'number' && Number.isFinite(value);
const isTextOrNull = (value: unknown) => value === null || typeof value === 'string';
const isRecordOfRecords = (value: unknown) => isRecord(value) && Object.values(value).every(isRecord);
const isListOfRecords = (value: unknown) => Array.isArray(value) && value.every(isRecord);

const FIELD_CHECKS: Readonly<Record<keyof TableState, (value: unknown) => boolean>> = {
  localPlayerId: isText,
  playerOrder: (value) => Array.isArray(value) && value.every(isText),
  activePlayerId: isText,
  turn: isNumber,
  phase: isText,
  players: isRecordOfRecords,
  cards: isRecordOfRecords,
  arrows: isListOfRecords,
  selectedCardId: isTextOrNull,
  resolutionStack: isListOfRecords,
  priorityPlayerId: isTextOrNull,
  priorityPasses: isNumber,
  nextResolutionId: isNumber,
  assistanceEnabled: (value) => typeof value === 'boolean',
  log: isListOfRecords,
  nextLogId: isNumber,
};

/** A value read back from storage is a table only when every field of one is there with its type. */
export function isTableState(value: unknown): value is TableState {
  if (!isRecord(value)) return false;
  for (const [key, check] of Object.entries(FIELD_CHECKS)) {
    if (!Object.hasOwn(value, key) || !check(value[key])) return false;
  }
  return true;
}

/**
 * The saved state of a local table when it belongs to the same seating as the fresh one (the same
 * seat order and local seat); anything else, a storage that cannot be read included, gives the
 * fresh state.
 */
export function restoreLocalTable(storage: KeyValueStorage, key: string, fresh: TableState): TableState {
  let stored: unknown;
  try {
    const text = storage.getItem(key);
    if (text === null) return fresh;
    stored = JSON.parse(text);
  } catch {
    return fresh;
  }
  if (!isTableState(stored)) return fresh;
  const order = stored.playerOrder;
  if (order.length !== fresh.playerOrder.length || order.some((id, i) => id !== fresh.playerOrder[i])) return fresh;
  if (stored.localPlayerId !== fresh.localPlayerId) return fresh;
  return stored;
}

/** Writes a local table's state; false when storage refused it (full, or not available). */
export function saveLocalTable(storage: KeyValueStorage, key: string, state: TableState): boolean {
  try {
    storage.setItem(key, JSON.stringify(state));
    return true;
  } catch {
    return false;
  }
}
