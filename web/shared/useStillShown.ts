import { useCallback, useEffect, useRef } from 'react';

/**
 * A signal that aborts when the component leaves the screen, for work nobody will see the end of
 * once it has gone (card look-ups behind a start). Asked for before the first effect ran, it reads
 * as aborted.
 */
export function useLeaveSignal(): () => AbortSignal {
  const controller = useRef<AbortController | null>(null);
  useEffect(() => {
    const current = new AbortController();
    controller.current = current;
    return () => current.abort();
  }, []);
  return useCallback(() => controller.current?.signal ?? AbortSignal.abort(), []);
}

/**
 * Whether the component is still on screen, asked after a wait: a wait that ends after the user
 * has gone elsewhere (another page, the way back) must not pull them to the screen it would open.
 */
export function useStillShown(): () => boolean {
  const left = useLeaveSignal();
  return useCallback(() => !left().aborted, [left]);
}
