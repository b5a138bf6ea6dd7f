import type { ReadNote } from '../../platform/readers';
import { readStoredObject, saveStored, type DamageKeeping, type Salvaged } from '../../platform/storage';
import type { TableState } from '../types';
import { readSavedTable } from './readTableSave';

export const LOCAL_SAVE_FAILED_TEXT = 'Local game could not be saved. Keep this table open until the match ends.';
/** Told when a save could not be used: the table starts anew, and the save is not lost. */
export const SAVE_SET_ASIDE_TEXT =
  'The saved game could not be restored, so a new table was started. The saved game is kept on this device.';

/**
 * Where a saved table that could not be used is kept before a new table writes over it, one for
 * every table (a second one goes to the backup database while the first is still there).
 */
export const TABLE_BACKUP_KEY = 'quillmere.table-save.backup.v1';

/** What opening a table made of its save: the state to start from, and whether a save was set aside. */
export interface RestoredTable {
  state: TableState;
  setAside: boolean;
}

/** Reads no save as usable, so whatever is stored is kept before it is written over. */
const distrusted = (): Salvaged<TableState | undefined> => ({ value: undefined, damaged: true });

/**
 * The saved state of a local table, mended where it had to be, when it belongs to the same seating
 * as the fresh one. A save that cannot be used (another seating, unreadable text, damage that
 * cannot be mended) gives the fresh state and is kept first: under the backup key, or in the
 * backup database when that key is taken or storage is full; until it is kept, `saveLocalTable`
 * does not write over it. `distrust` sets aside whatever is stored, as after the table's screen
 * failed while showing it, so that a reload never fails again on the same save.
 */
export function restoreLocalTable(
  keeping: DamageKeeping,
  key: string,
  fresh: TableState,
  distrust = false,
): RestoredTable {
  const salvage = distrust
    ? distrusted
    : (record: Record<string, unknown>): Salvaged<TableState | undefined> => {
        const note: ReadNote = { damaged: false };
        const value = readSavedTable(record, fresh, note);
        return { value, damaged: note.damaged };
      };
  try {
    const stored = readStoredObject(keeping, key, TABLE_BACKUP_KEY, salvage);
    if (stored.kind === 'absent') return { state: fresh, setAside: false };
    if (stored.kind === 'object' && stored.value !== undefined) return { state: stored.value, setAside: false };
    return { state: fresh, setAside: true };
  } catch {
    // Storage that cannot be read at all: there is nothing to set aside and nothing to restore.
    return { state: fresh, setAside: false };
  }
}

/**
 * Writes a local table's state; false when storage refused it (full, or not available), or when a
 * save that could not be used is still in place and has not been kept anywhere yet.
 */
export function saveLocalTable(storage: DamageKeeping['storage'], key: string, state: TableState): boolean {
  try {
    saveStored(storage, key, JSON.stringify(state));
    return true;
  } catch {
    return false;
  }
}
