import { textField, type Fields } from './fields';
import { appendLog, playerName } from './log';
import { phaseAfter } from './zoneCodes';
import type { TableState } from './types';

// While anything waits on the resolution stack the turn cannot move on; the controls are disabled
// then, and a late action from another player is ignored.

/** Sets any phase code, unchecked; NEXT_PHASE recovers from a code outside the list. */
export function setPhase(state: TableState, fields: Fields): TableState {
  const phase = textField(fields, 'phase');
  if (phase === undefined || state.resolutionStack.length > 0) return state;
  return { ...state, phase };
}

/** Moves to the next phase; after the last one the next turn starts. */
export function nextPhase(state: TableState): TableState {
  if (state.resolutionStack.length > 0) return state;
  const phase = phaseAfter(state.phase);
  return phase === undefined ? nextTurn(state) : { ...state, phase };
}

/** Passes the turn to the next seat; untapping and emptying pools stay with the players. */
export function nextTurn(state: TableState): TableState {
  if (state.resolutionStack.length > 0) return state;
  const order = state.playerOrder;
  const activePlayerId = order[(order.indexOf(state.activePlayerId) + 1) % order.length];
  const turn = state.turn + 1;
  const next: TableState = { ...state, activePlayerId, turn, phase: 'untap' };
  return appendLog(next, `Turn ${turn}: ${playerName(state, activePlayerId)}`, activePlayerId);
}
