import { syncNotice, type SyncStatus } from '../sync/syncNotice';

/** Floats at the top centre while the table restores, reconnects or has something to say. */
export function SyncNoticeBanner({ status, text, onDismiss }: { status: SyncStatus; text: string; onDismiss(): void }) {
  const notice = syncNotice(status, text);
  if (!notice) return null;
  return (
    <div className="game-sync-notice" role="status">
      <strong>{notice.title}</strong>
      <span>{notice.text}</span>
      {notice.dismiss && (
        <button type="button" onClick={onDismiss}>
          {notice.dismiss}
        </button>
      )}
    </div>
  );
}
