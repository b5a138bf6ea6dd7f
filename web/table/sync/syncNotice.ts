/** Where a table stands with the shared history; a local table is always "local". */
export type SyncStatus = 'syncing' | 'connected' | 'offline' | 'local';

export const NOTICE_TITLE_SYNCING = 'Restoring the table…';
export const NOTICE_TITLE_OFFLINE = 'Reconnecting — actions paused';
export const NOTICE_TITLE_SYNCHRONIZED = 'Table synchronized';
/** A local table is never synchronized: what its notice tells is a failure of its own storage or lobby. */
export const NOTICE_TITLE_LOCAL_PROBLEM = 'Local table problem';
export const NOTICE_WAIT_TEXT = 'Please wait for the shared game history.';
export const NOTICE_DISMISS = 'Dismiss';

export interface SyncNotice {
  title: string;
  text: string;
  /** The label of the button that empties the notice text, or null when it is not offered. */
  dismiss: string | null;
}

const TITLES: Record<SyncStatus, string> = {
  syncing: NOTICE_TITLE_SYNCING,
  offline: NOTICE_TITLE_OFFLINE,
  connected: NOTICE_TITLE_SYNCHRONIZED,
  local: NOTICE_TITLE_LOCAL_PROBLEM,
};

/**
 * The sync notice of a table, or null when none is shown. Where the table works (connected, or
 * local) the notice only reports something that went wrong, and the user may dismiss it.
 */
export function syncNotice(status: SyncStatus, noticeText: string): SyncNotice | null {
  if (status !== 'syncing' && status !== 'offline' && noticeText === '') return null;
  const dismissable = status === 'connected' || status === 'local';
  return { title: TITLES[status], text: noticeText || NOTICE_WAIT_TEXT, dismiss: dismissable ? NOTICE_DISMISS : null };
}
