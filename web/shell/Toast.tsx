import { Check, CircleAlert, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

/** The least time a notice is shown: a short confirmation ("Lobby code copied"). */
export const TOAST_MS = 2_600;
/** Reading at a slow pace: a second to find the notice, then this much for each word. */
const FIND_MS = 1_000;
const WORD_MS = 400;
/** A notice shown again once a newer one has gone gets at least this long, never a flash. */
const SHOWN_AGAIN_MS = 1_500;
/** Timed notices kept waiting under the one shown; the oldest beyond it go. */
const WAITING_LIMIT = 4;

/** A confirmation ("done") or a failure or refusal ("error"); each has its own icon. */
export type NoticeTone = 'done' | 'error';
export interface NoticeOptions {
  /**
   * Stays until the user closes it: for a notice that asks them to act, or that tells a failure
   * after they left the page it belongs to.
   */
  untilDismissed?: boolean;
}
export interface Notice {
  /** Told apart from an earlier notice of the same text, so that each is drawn, and announced, anew. */
  id: number;
  text: string;
  tone: NoticeTone;
  untilDismissed: boolean;
}
export type Notify = (text: string, tone?: NoticeTone, options?: NoticeOptions) => void;

/** How long a notice stays: long enough to read it slowly, and never less than `TOAST_MS`. */
export function noticeMs(text: string): number {
  const words = text.split(/\s+/).filter((word) => word !== '').length;
  return Math.max(TOAST_MS, FIND_MS + words * WORD_MS);
}

/** Adds a notice on top; the same text again moves up with its time afresh, and the oldest timed ones go past the limit. */
function pushNotice(list: readonly Notice[], added: Notice): Notice[] {
  const same = list.find((notice) => notice.text === added.text && notice.tone === added.tone);
  const kept = list.filter((notice) => notice !== same);
  const next = [...kept, same?.untilDismissed ? { ...added, untilDismissed: true } : added];
  let extra = next.filter((notice) => !notice.untilDismissed).length - 1 - WAITING_LIMIT;
  return next.filter((notice, index) => {
    if (extra <= 0 || notice.untilDismissed || index === next.length - 1) return true;
    extra -= 1;
    return false;
  });
}

/**
 * The page's notices. The newest is shown; the ones it covers wait under it. Each notice has its
 * own time, which runs only while it is shown, so no other notice cuts it short; one that stays
 * until dismissed waits for its close button, however many notices come after it.
 */
export function useToast(): [Notice | null, Notify, (notice: Notice) => void, () => void] {
  const [notices, setNotices] = useState<readonly Notice[]>([]);
  // The time a covered notice has left, by notice.
  const left = useRef(new WeakMap<Notice, number>());
  const lastId = useRef(0);
  const shown = notices.at(-1) ?? null;

  const dismiss = useCallback((notice: Notice) => setNotices((list) => list.filter((item) => item !== notice)), []);
  const clear = useCallback(() => setNotices([]), []);
  useEffect(() => {
    if (!shown || shown.untilDismissed) return;
    const times = left.current;
    const started = Date.now();
    const ms = times.get(shown) ?? noticeMs(shown.text);
    const timer = setTimeout(() => dismiss(shown), ms);
    return () => {
      clearTimeout(timer);
      times.set(shown, Math.max(SHOWN_AGAIN_MS, ms - (Date.now() - started)));
    };
  }, [shown, dismiss]);

  const notify = useCallback<Notify>((text, tone = 'done', options) => {
    lastId.current += 1;
    const added = { id: lastId.current, text, tone, untilDismissed: options?.untilDismissed === true };
    setNotices((list) => pushNotice(list, added));
  }, []);
  return [shown, notify, dismiss, clear];
}

/**
 * The toast. Where it stands is up to the screen that holds it (in the shell's top bar, in the lobby
 * room's top bar), so that it never covers a control; on its own it sits at the bottom right. A
 * notice that stays until dismissed has its close button.
 */
export function Toast({ notice, onDismiss }: { notice: Notice | null; onDismiss?: (notice: Notice) => void }) {
  const Icon = notice?.tone === 'error' ? CircleAlert : Check;
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {notice !== null && (
        <div key={notice.id} className={`toast toast--${notice.tone}`}>
          <Icon size={16} aria-hidden="true" />
          <span>{notice.text}</span>
          {notice.untilDismissed && onDismiss && (
            <button
              type="button"
              className="toast__close"
              aria-label="Dismiss notice"
              title="Dismiss notice"
              onClick={() => onDismiss(notice)}
            >
              <X size={14} aria-hidden="true" />
            </button>
          )}
        </div>
      )}
    </div>
  );
}
