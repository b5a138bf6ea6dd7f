/**
 * The test builds' way to break one screen on purpose. The desktop program's test build defines
 * `window.__qmTestFaults`, a set of screen names, before the page runs; a test adds a name and the
 * boundary of that screen throws while rendering it. Other builds define nothing, so nothing a user
 * does can force a fault.
 */
export function faultForced(screen: string): boolean {
  const faults = (globalThis as { __qmTestFaults?: unknown }).__qmTestFaults;
  return faults instanceof Set && faults.has(screen);
}
