import { Check, CircleAlert } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

export const TOAST_MS = 2_600;

/** A confirmation ("done") or a failure or refusal ("error"); each has its own icon. */
export type NoticeTone = 'done' | 'error';
export interface Notice {
  text: string;
  tone: NoticeTone;
}
export type Notify = (text: string, tone?: NoticeTone) => void;

/**
 * The shell's notice. Every notify starts its own timer that clears whatever text is shown when it
 * ends, so a second notice within the time goes when the first one's timer ends.
 */
export function useToast(): [Notice | null, Notify] {
  const [notice, setNotice] = useState<Notice | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);
  const notify = useCallback<Notify>((text, tone = 'done') => {
    setNotice({ text, tone });
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setNotice(null);
    }, TOAST_MS);
    timers.current.add(timer);
  }, []);
  return [notice, notify];
}

/**
 * The toast. Where it stands is up to the screen that holds it (in the shell's top bar, in the lobby
 * room's top bar), so that it never covers a control; on its own it sits at the bottom right.
 */
export function Toast({ notice }: { notice: Notice | null }) {
  const Icon = notice?.tone === 'error' ? CircleAlert : Check;
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {notice !== null && (
        <div className={`toast toast--${notice.tone}`}>
          <Icon size={16} aria-hidden="true" />
          <span>{notice.text}</span>
        </div>
      )}
    </div>
  );
}
