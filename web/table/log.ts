import type { TableState } from './types';

const LOG_LIMIT = 80;

/** Appends a log line under the next id; only the last 80 lines stay, the id keeps counting. */
export function appendLog(state: TableState, message: string, playerId: string | null = null): TableState {
  const log = [...state.log, { id: state.nextLogId, message, playerId }];
  return {
    ...state,
    log: log.length > LOG_LIMIT ? log.slice(log.length - LOG_LIMIT) : log,
    nextLogId: state.nextLogId + 1,
  };
}

/** The player's shown name, or "Player" for an id that is not at the table. */
export function playerName(state: TableState, playerId: string): string {
  return Object.hasOwn(state.players, playerId) ? state.players[playerId].name : 'Player';
}
