import type { TableAction } from '../actions';
import { applyTableAction } from '../applyTableAction';
import type { TableState } from '../types';

export const HISTORY_GAP_TEXT = 'Game history is incomplete. Reconnect before continuing.';

/** One entry of a game's history as the services keep it; entries are numbered 1, 2, 3... */
export interface HistoryEntry {
  sequence: number;
  clientActionId: string;
  action: unknown;
}

/** An action of this client that was sent, or is about to be, and has not come back yet. */
export interface PendingAction {
  clientActionId: string;
  action: TableAction;
}

export interface ReconciledHistory {
  confirmed: TableState;
  sequence: number;
  /** The input list itself when no pending action was confirmed. */
  pending: readonly PendingAction[];
  /** The confirmed state with the remaining pending actions applied in order. */
  shown: TableState;
}

/** The history's entries are numbered without gaps; a missing one stops the fold. */
export class HistoryGapError extends Error {
  constructor() {
    super(HISTORY_GAP_TEXT);
    this.name = 'HistoryGapError';
  }
}

const record = (value: unknown): Record<string, unknown> | undefined =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined;

/** The sequence of an entry, or undefined when the entry carries none that can be placed. */
function sequenceOf(entry: unknown): number | undefined {
  const fields = record(entry);
  const sequence = fields && Object.hasOwn(fields, 'sequence') ? fields.sequence : undefined;
  return typeof sequence === 'number' && Number.isSafeInteger(sequence) ? sequence : undefined;
}

const own = (fields: Record<string, unknown>, key: string) => (Object.hasOwn(fields, key) ? fields[key] : undefined);

/** Applies the pending actions in dispatch order on top of a state. */
export function applyPending(state: TableState, pending: readonly PendingAction[]): TableState {
  let shown = state;
  for (const item of pending) shown = applyTableAction(shown, item.action);
  return shown;
}

/**
 * Folds the entries after `sequence` into the confirmed state: in sequence order, skipping those
 * already folded, and dropping each folded entry's action from the pending list. Entries come
 * from the services and are read as untrusted; one without a usable sequence is ignored, so a
 * gap it leaves is reported like any other. On a gap it throws `HistoryGapError` and the caller
 * keeps what it had.
 */
export function reconcileHistory(
  confirmed: TableState,
  sequence: number,
  pending: readonly PendingAction[],
  entries: readonly unknown[],
): ReconciledHistory {
  const placed: { sequence: number; entry: Record<string, unknown> }[] = [];
  let sorted = true;
  for (const entry of entries) {
    const at = sequenceOf(entry);
    if (at === undefined || at <= sequence) continue;
    if (placed.length > 0 && at < placed[placed.length - 1].sequence) sorted = false;
    placed.push({ sequence: at, entry: entry as Record<string, unknown> });
  }
  if (!sorted) placed.sort((a, b) => a.sequence - b.sequence);

  let state = confirmed;
  let current = sequence;
  const confirmedIds = pending.length > 0 ? new Set<string>() : undefined;
  for (const { sequence: at, entry } of placed) {
    if (at === current) continue; // the same entry twice in one answer
    if (at !== current + 1) throw new HistoryGapError();
    state = applyTableAction(state, own(entry, 'action') as TableAction);
    current = at;
    const id = own(entry, 'clientActionId');
    if (confirmedIds && typeof id === 'string') confirmedIds.add(id);
  }

  const remaining =
    confirmedIds && confirmedIds.size > 0 ? pending.filter((item) => !confirmedIds.has(item.clientActionId)) : pending;
  return { confirmed: state, sequence: current, pending: remaining, shown: applyPending(state, remaining) };
}
