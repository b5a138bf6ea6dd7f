import { asFields, field, ownCard, ownPlayer, textField, type Fields } from './fields';
import { MAX_ARROWS, MAX_ID_LENGTH } from './limits';
import type { ArrowEnd, TableArrow, TableState } from './types';

/** An arrow end from a peer, kept only when it names a card or a player of this table. */
function readEnd(state: TableState, value: unknown): ArrowEnd | undefined {
  const end = asFields(value);
  if (!end) return undefined;
  const kind = field(end, 'kind');
  const id = field(end, 'id');
  if (kind === 'card' && ownCard(state.cards, id)) return { kind, id: id as string };
  if (kind === 'player' && ownPlayer(state, id)) return { kind, id: id as string };
  return undefined;
}

/** Draws an arrow; one with the same id is replaced and moves to the end. A full table refuses a new one. */
export function addArrow(state: TableState, fields: Fields): TableState {
  const arrow = asFields(field(fields, 'arrow'));
  const id = arrow && textField(arrow, 'id');
  const from = arrow && readEnd(state, field(arrow, 'from'));
  const to = arrow && readEnd(state, field(arrow, 'to'));
  if (id === undefined || id.length > MAX_ID_LENGTH || !from || !to) return state;
  const kept = state.arrows.filter((existing) => existing.id !== id);
  if (kept.length >= MAX_ARROWS) return state;
  // A fresh record: the peer's object may carry more fields or be shared with the caller.
  const added: TableArrow = { id, from, to };
  return { ...state, arrows: [...kept, added] };
}

/** Removes the arrow with the given id; an unknown id changes nothing. */
export function removeArrow(state: TableState, fields: Fields): TableState {
  const arrowId = textField(fields, 'arrowId');
  const arrows = state.arrows.filter((arrow) => arrow.id !== arrowId);
  return arrowId === undefined || arrows.length === state.arrows.length ? state : { ...state, arrows };
}

/** Removes every arrow. */
export function clearArrows(state: TableState): TableState {
  return state.arrows.length === 0 ? state : { ...state, arrows: [] };
}

/** The table's own views select locally; a received selection is applied as it comes. */
export function selectCard(state: TableState, fields: Fields): TableState {
  const cardId = field(fields, 'cardId');
  if (cardId === null) return { ...state, selectedCardId: null };
  return ownCard(state.cards, cardId) ? { ...state, selectedCardId: cardId as string } : state;
}
