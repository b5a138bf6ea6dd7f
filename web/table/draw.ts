import { appendLog, playerName } from './log';
import type { TableState } from './types';
import { withCards } from './update';
import { zoneCards, zoneOrderBound } from './zones';

/** The first `count` items, none for a count of 0 or less (a negative slice end would count back). */
export function firstCount<T>(items: readonly T[], count: number): T[] {
  return count > 0 ? items.slice(0, Math.floor(count)) : [];
}

/** Draws from the top of the player's library into the hand and logs how many were really drawn. */
export function drawCards(state: TableState, playerId: string, count: number): TableState {
  const drawn = firstCount(zoneCards(state, playerId, 'library'), count);
  const handTop = zoneOrderBound(state.cards, playerId, 'hand', 'max');
  const moved = drawn.map((card, k) => ({ ...card, zone: 'hand' as const, order: handTop + k + 1, revealed: false }));
  const n = moved.length;
  return appendLog(
    withCards(state, moved),
    `${playerName(state, playerId)} drew ${n} card${n === 1 ? '' : 's'}`,
    playerId,
  );
}
