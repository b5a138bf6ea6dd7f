import { replaceCards } from './cardIndex';
import { actionCard, INVALID, isUsableId, optionalText, type Fields } from './fields';
import { appendLog, playerName } from './log';
import type { TableCard, TableState } from './types';
import { zoneOrderBound } from './zones';

/**
 * Adds a token copy of a card in the same zone, on top of its owner's cards there; on the
 * battlefield it sits a little below and right of the original, held inside the board.
 */
export function cloneCard(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const copyId = optionalText(fields, 'copyId');
  if (!card || copyId === INVALID) return state;
  const id = copyId ?? `copy-${state.nextLogId}-${card.id}`;
  if (!isUsableId(id)) return state;
  const onBattlefield = card.zone === 'battlefield';
  const copy: TableCard = {
    ...card,
    id,
    token: true,
    tapped: false,
    faceDown: false,
    counters: 0,
    namedCounters: {},
    annotation: '',
    attachedTo: null,
    order: zoneOrderBound(state.cards, card.ownerId, card.zone, 'max') + 1,
    battlefieldX: onBattlefield ? Math.min(94, (card.battlefieldX ?? 50) + 5) : null,
    battlefieldY: onBattlefield ? Math.min(92, (card.battlefieldY ?? 50) + 5) : null,
    rotation: 0,
    zIndex: card.zIndex + 1,
  };
  // An existing card under the copy's id is replaced in its place; a new id goes to the end.
  const next = { ...state, cards: replaceCards(state.cards, [copy]) };
  return appendLog(next, `${playerName(state, card.ownerId)} copied ${card.name}`, card.ownerId);
}
