import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';

/**
 * A message that answers a click far down a page or inside a scrolling column may land out of
 * sight. The returned function asks for the element to be brought into view once it has rendered,
 * every time it is called (the same error twice is shown twice); each scrolling box moves as little
 * as it can.
 */
export function useReveal<T extends HTMLElement>(): [RefObject<T | null>, () => void] {
  const ref = useRef<T | null>(null);
  const [asked, setAsked] = useState(0);
  useLayoutEffect(() => {
    if (asked > 0) ref.current?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [asked]);
  const reveal = useCallback(() => setAsked((count) => count + 1), []);
  return [ref, reveal];
}
