import { useCallback, useEffect, useRef } from 'react';

/**
 * Whether the component is still on screen, asked after a wait: a wait that ends after the user
 * has gone elsewhere (another page, the way back) must not pull them to the screen it would open.
 */
export function useStillShown(): () => boolean {
  const shown = useRef(false);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  return useCallback(() => shown.current, []);
}
