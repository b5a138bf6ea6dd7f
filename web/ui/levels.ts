/** Experience levels: level L begins at (L - 1)² × 100 experience. */

/** The level of an experience count; a missing or negative count is level 1. */
export function levelForXp(xp: number | undefined | null): number {
  const points = typeof xp === 'number' && Number.isFinite(xp) ? Math.max(0, xp) : 0;
  return Math.floor(Math.sqrt(points / 100)) + 1;
}

/** The experience at which a level begins; levels 0 and 1 begin at 0. */
export function xpForLevel(level: number): number {
  const steps = Math.max(0, level - 1);
  return steps * steps * 100;
}

/** The level a user is shown: the stored `level`, else the one its experience gives. */
export function shownLevel(user: { level?: number; xp?: number }): number {
  return typeof user.level === 'number' && Number.isFinite(user.level) ? user.level : levelForXp(user.xp);
}
