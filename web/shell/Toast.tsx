import { Check } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

export const TOAST_MS = 2_600;

/**
 * The shell's notice. Every notify starts its own timer that clears whatever text is shown when it
 * ends, so a second notice within the time goes when the first one's timer ends.
 */
export function useToast(): [string | null, (text: string) => void] {
  const [text, setText] = useState<string | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);
  const notify = useCallback((next: string) => {
    setText(next);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setText(null);
    }, TOAST_MS);
    timers.current.add(timer);
  }, []);
  return [text, notify];
}

/**
 * The toast. Where it stands is up to the screen that holds it (in the shell's sidebar, in the lobby
 * room's top bar), so that it never covers a control; on its own it sits at the bottom right.
 */
export function Toast({ text }: { text: string | null }) {
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {text !== null && (
        <div className="toast">
          <Check size={16} aria-hidden="true" />
          <span>{text}</span>
        </div>
      )}
    </div>
  );
}
