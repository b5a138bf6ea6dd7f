import { createContext, useContext, useEffect, type RefObject } from 'react';

/**
 * Asked before the frame moves away from the page: it calls `leave` at once, or later once the user
 * agrees, or never when the user stays.
 */
export type LeaveGuard = (leave: () => void) => void;

/** Where the page on screen puts its guard, read by the frame's navigation. */
export const LeaveGuardContext = createContext<RefObject<LeaveGuard | null> | null>(null);

/** Holds the guard while the component is mounted; the guard should keep its identity. */
export function useLeaveGuard(guard: LeaveGuard): void {
  const slot = useContext(LeaveGuardContext);
  useEffect(() => {
    if (!slot) return;
    slot.current = guard;
    return () => {
      if (slot.current === guard) slot.current = null;
    };
  }, [slot, guard]);
}

/** Runs `leave` through the guard the page on screen holds, if any. */
export function leaveThrough(slot: RefObject<LeaveGuard | null>, leave: () => void): void {
  const guard = slot.current;
  if (guard) guard(leave);
  else leave();
}
