import { cardList, replaceCards } from './cardIndex';
import { actionCard, INVALID, isUsableId, optionalText, type Fields } from './fields';
import { appendLog, playerName } from './log';
import { MAX_ID_LENGTH, MAX_TABLE_CARDS } from './limits';
import type { TableCard, TableState } from './types';
import { zoneOrderBound } from './zones';

/**
 * Adds a token copy of a card in the same zone, on top of its owner's cards there; on the
 * battlefield it sits a little below and right of the original, held inside the board. The copy's
 * id must be new.
 */
export function cloneCard(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const copyId = optionalText(fields, 'copyId');
  if (!card || copyId === INVALID || (copyId !== undefined && copyId.length > MAX_ID_LENGTH)) return state;
  const id = copyId ?? `copy-${state.nextLogId}-${card.id}`;
  // A copy is always a new card: an id in use (another player's card, say) refuses the action.
  if (!isUsableId(id) || Object.hasOwn(state.cards, id)) return state;
  if (cardList(state.cards).length >= MAX_TABLE_CARDS) return state;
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
  const next = { ...state, cards: replaceCards(state.cards, [copy]) };
  return appendLog(next, `${playerName(state, card.ownerId)} copied ${card.name}`, card.ownerId);
}
