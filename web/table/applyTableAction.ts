import type { TableAction, TableActionType } from './actions';
import { addArrow, clearArrows, removeArrow, selectCard } from './arrows';
import { attachCard } from './attachCard';
import {
  addCounter,
  modifyPowerToughness,
  resetPowerToughness,
  setNamedCounter,
  setPowerToughness,
} from './cardCounters';
import {
  changeController,
  hideCard,
  revealCard,
  setAnnotation,
  setCardArtwork,
  toggleFaceDown,
  toggleTransform,
} from './cardState';
import { cloneCard } from './cloneCard';
import { createToken } from './createToken';
import { asFields, field, type Fields } from './fields';
import { drawCard, mill, mulligan, shuffleLibrary } from './libraryActions';
import { chatMessage, flipCoin, rollDie } from './messages';
import { moveCardAction } from './moveCard';
import { moveZoneCards } from './moveZoneCards';
import {
  changeCommanderDamageAction,
  changeCommanderTaxAction,
  changeLifeAction,
  changeManaAction,
  changePoisonAction,
} from './playerCounters';
import { counterStackItem, passPriority, queueManualTrigger, setAssistance } from './stackActions';
import { tapCard, untapAll, untapCard } from './tapping';
import { nextPhase, nextTurn, setPhase } from './turns';
import type { TableState } from './types';

type ActionRule = (state: TableState, fields: Fields) => TableState;

const RULES: Readonly<Record<TableActionType, ActionRule>> = {
  QUEUE_MANUAL_TRIGGER: queueManualTrigger,
  SET_ASSISTANCE: setAssistance,
  PASS_PRIORITY: passPriority,
  COUNTER_STACK_ITEM: counterStackItem,
  ADD_ARROW: addArrow,
  REMOVE_ARROW: removeArrow,
  CLEAR_ARROWS: clearArrows,
  SELECT_CARD: selectCard,
  DRAW_CARD: drawCard,
  CHANGE_LIFE: changeLifeAction,
  CHANGE_POISON: changePoisonAction,
  CHANGE_COMMANDER_TAX: changeCommanderTaxAction,
  CHANGE_COMMANDER_DAMAGE: changeCommanderDamageAction,
  CHANGE_MANA: changeManaAction,
  MOVE_CARD: moveCardAction,
  MOVE_ZONE_CARDS: moveZoneCards,
  TAP_CARD: tapCard,
  UNTAP_CARD: untapCard,
  UNTAP_ALL: untapAll,
  ADD_COUNTER: addCounter,
  MODIFY_POWER_TOUGHNESS: modifyPowerToughness,
  SET_POWER_TOUGHNESS: setPowerToughness,
  RESET_POWER_TOUGHNESS: resetPowerToughness,
  SET_NAMED_COUNTER: setNamedCounter,
  TOGGLE_FACE_DOWN: toggleFaceDown,
  TOGGLE_TRANSFORM: toggleTransform,
  CHANGE_CONTROLLER: changeController,
  SET_CARD_ARTWORK: setCardArtwork,
  CLONE_CARD: cloneCard,
  ATTACH_CARD: attachCard,
  SET_ANNOTATION: setAnnotation,
  CREATE_TOKEN: createToken,
  SHUFFLE_LIBRARY: shuffleLibrary,
  MILL: mill,
  MULLIGAN: mulligan,
  REVEAL_CARD: revealCard,
  HIDE_CARD: hideCard,
  ROLL_DIE: rollDie,
  FLIP_COIN: flipCoin,
  CHAT_MESSAGE: chatMessage,
  SET_PHASE: setPhase,
  NEXT_PHASE: nextPhase,
  NEXT_TURN: nextTurn,
};

/**
 * The table's reducer: the next state after one action, or the very same state object when the
 * action does not apply. It reads no clock and draws no random number, never throws and never
 * changes its input, so every client folding the same history reaches the same state. The action
 * is read as untrusted data: it may come from another player in any shape.
 */
export function applyTableAction(state: TableState, action: TableAction): TableState {
  const fields = asFields(action as unknown);
  const type = fields && field(fields, 'type');
  if (typeof type !== 'string' || !Object.hasOwn(RULES, type)) return state;
  return RULES[type as TableActionType](state, fields as Fields);
}
