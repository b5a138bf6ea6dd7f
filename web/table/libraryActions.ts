import { drawCards, firstCount } from './draw';
import { actionPlayer, INVALID, numberField, optionalNumber, type Fields } from './fields';
import { appendLog } from './log';
import { seededShuffle } from './shuffle';
import type { TableCard, TableState } from './types';
import { withCards } from './update';
import { zoneCards, zoneOrderBound } from './zones';

/** Draws `count` cards, one when the field is absent. */
export function drawCard(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const count = optionalNumber(fields, 'count');
  if (!player || count === INVALID) return state;
  return drawCards(state, player.id, count ?? 1);
}

/** The seed was drawn by the acting client, so every client shuffles alike. */
export function shuffleLibrary(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const seed = numberField(fields, 'seed');
  if (!player || seed === undefined) return state;
  const next = { ...state, cards: seededShuffle(state.cards, player.id, seed) };
  return appendLog(next, `${player.name} shuffled`, player.id);
}

/** Puts the top cards of the library into the graveyard, the first one milled lowest. */
export function mill(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const count = numberField(fields, 'count');
  if (!player || count === undefined) return state;
  const top = zoneOrderBound(state.cards, player.id, 'graveyard', 'max');
  const milled = firstCount(zoneCards(state, player.id, 'library'), count).map((card, k): TableCard => ({
    ...card,
    zone: 'graveyard',
    order: top + k + 1,
    revealed: true,
  }));
  return appendLog(withCards(state, milled), `${player.name} milled ${count}`, player.id);
}

/** The hand goes back, the library is shuffled with the carried seed, and a new hand is drawn. */
export function mulligan(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const seed = numberField(fields, 'seed');
  const count = optionalNumber(fields, 'count');
  if (!player || seed === undefined || count === INVALID) return state;
  const returned = zoneCards(state, player.id, 'hand').map((card): TableCard => ({ ...card, zone: 'library' }));
  const gathered = withCards(state, returned);
  const shuffled = { ...gathered, cards: seededShuffle(gathered.cards, player.id, seed) };
  return drawCards(appendLog(shuffled, `${player.name} took a mulligan`, player.id), player.id, count ?? 7);
}
