import { useEffect, useState, useSyncExternalStore } from 'react';
import type { TableSyncController, TableSyncSnapshot } from './tableSync';

/**
 * Keeps one table controller for the life of a view: made once from `create`, started while the
 * view is mounted and stopped when it goes; the view re-renders on every new snapshot.
 */
export function useTableSync(create: () => TableSyncController): [TableSyncSnapshot, TableSyncController] {
  const [controller] = useState(create);
  useEffect(() => {
    controller.start();
    return () => controller.stop();
  }, [controller]);
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
  return [snapshot, controller];
}
