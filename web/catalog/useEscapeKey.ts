import { useEffect } from 'react';

/**
 * Calls `onEscape` when Escape is pressed while the component is shown, wherever the focus is: the
 * catalog's dialogs open over screens that keep the focus where it was.
 */
export function useEscapeKey(onEscape: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onEscape();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onEscape]);
}
