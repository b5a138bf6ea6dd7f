/** Where a table stands with the shared history; a local table is always "local". */
export type SyncStatus = 'syncing' | 'connected' | 'offline' | 'local';

export const NOTICE_TITLE_SYNCING = 'Restoring the table…';
export const NOTICE_TITLE_OFFLINE = 'Reconnecting — actions paused';
export const NOTICE_TITLE_SYNCHRONIZED = 'Table synchronized';
export const NOTICE_WAIT_TEXT = 'Please wait for the shared game history.';
export const NOTICE_DISMISS = 'Dismiss';

export interface SyncNotice {
  title: string;
  text: string;
  /** The label of the button that empties the notice text, or null when it is not offered. */
  dismiss: string | null;
}

/** The sync notice of a table, or null when none is shown. */
export function syncNotice(status: SyncStatus, noticeText: string): SyncNotice | null {
  if (status !== 'syncing' && status !== 'offline' && noticeText === '') return null;
  const title =
    status === 'syncing'
      ? NOTICE_TITLE_SYNCING
      : status === 'offline'
        ? NOTICE_TITLE_OFFLINE
        : NOTICE_TITLE_SYNCHRONIZED;
  return { title, text: noticeText || NOTICE_WAIT_TEXT, dismiss: status === 'connected' ? NOTICE_DISMISS : null };
}
