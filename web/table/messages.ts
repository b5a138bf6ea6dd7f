import { actionPlayer, field, numberField, textField, type Fields } from './fields';
import { appendLog } from './log';
import type { TableState } from './types';

const CHAT_LIMIT = 500;

/** The result was rolled by the acting client; the table only records it. */
export function rollDie(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const sides = numberField(fields, 'sides');
  const result = numberField(fields, 'result');
  if (!player || sides === undefined || result === undefined) return state;
  return appendLog(state, `${player.name} rolled ${result} on a d${sides}`, player.id);
}

/** Records a coin flipped by the acting client: "heads" or "tails". */
export function flipCoin(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const result = field(fields, 'result');
  if (!player || (result !== 'heads' && result !== 'tails')) return state;
  return appendLog(state, `${player.name} flipped ${result}`, player.id);
}

/** Logs a chat line, trimmed and cut to 500 UTF-16 units; an empty text changes nothing. */
export function chatMessage(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const text = textField(fields, 'text')?.trim().slice(0, CHAT_LIMIT);
  if (!player || !text) return state;
  return appendLog(state, `${player.name}: ${text}`, player.id);
}
