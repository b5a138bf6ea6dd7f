import type { ReactNode } from 'react';
import { syncNotice, type SyncStatus } from '../sync/syncNotice';

interface Props {
  seats: 2 | 4;
  status: SyncStatus;
  noticeText: string;
  onBack(): void;
  /** Dialogs the way back may open (the end-of-game agreement, the warning before leaving). */
  children?: ReactNode;
}

/**
 * In place of an online table whose history has not been read yet: the fresh state it holds until
 * then is not the game, so no board is drawn; the wait, or why it goes on, and the way back are.
 */
export function RestoringScreen({ seats, status, noticeText, onBack, children }: Props) {
  const notice = syncNotice(status, noticeText);
  const back = seats === 2 ? 'Back to bracket' : 'Leave game';
  return (
    <main className="forge-table forge-wait card-panel closed-table" aria-label="Tabletop">
      {notice && (
        <div className="restoring-table" role={status === 'offline' ? 'alert' : 'status'}>
          <strong>{notice.title}</strong>
          <p>{notice.text}</p>
        </div>
      )}
      <button type="button" onClick={onBack}>
        {back}
      </button>
      {children}
    </main>
  );
}
