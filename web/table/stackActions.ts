import { applyAssistedEffects, findAssistedEffect } from './assistedEffects';
import { actionCard, actionPlayer, booleanField, numberField, textField, type Fields } from './fields';
import { appendLog } from './log';
import { moveCard } from './moveCard';
import { humanSeats, pushResolutionItem, resetPriority } from './priority';
import type { StackItem, TableState } from './types';

const TRIGGER_LABEL_LIMIT = 160;

/** Tracks a triggered ability the player applies by hand: order and priority only. */
export function queueManualTrigger(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const label = textField(fields, 'label')?.trim().slice(0, TRIGGER_LABEL_LIMIT);
  if (!card || !label) return state;
  return pushResolutionItem(state, card.id, card.controllerId, 'trigger', false, `${card.name} · ${label}`);
}

/** Switching off makes every waiting item manual; switching on again leaves them manual. */
export function setAssistance(state: TableState, fields: Fields): TableState {
  const enabled = booleanField(fields, 'enabled');
  if (enabled === undefined) return state;
  const resolutionStack = enabled
    ? state.resolutionStack
    : state.resolutionStack.map((item) => (item.automatic ? { ...item, automatic: false } : item));
  return { ...state, assistanceEnabled: enabled, resolutionStack };
}

/**
 * Passes priority on the top item. A pass on an item that is no longer on top, or by a player
 * who does not hold priority, is a race lost to an earlier pass and changes nothing.
 */
export function passPriority(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const itemId = numberField(fields, 'itemId');
  const top = state.resolutionStack.at(-1);
  if (!player || itemId === undefined || !top || top.id !== itemId || state.priorityPlayerId !== player.id)
    return state;
  const humans = humanSeats(state);
  if (state.priorityPasses + 1 < humans.length) {
    const next = humans[(humans.indexOf(player.id) + 1) % humans.length];
    return { ...state, priorityPasses: state.priorityPasses + 1, priorityPlayerId: next };
  }
  return resetPriority(resolve(state, top));
}

function resolve(state: TableState, item: StackItem): TableState {
  let next: TableState = {
    ...state,
    resolutionStack: state.resolutionStack.slice(0, -1),
    priorityPasses: 0,
    priorityPlayerId: null,
  };
  const entry = findAssistedEffect(item.cardName);
  if (entry && item.automatic) {
    next = applyAssistedEffects(next, item, entry);
    const source = Object.hasOwn(next.cards, item.sourceId) ? next.cards[item.sourceId] : undefined;
    if (item.kind === 'spell' && source?.zone === 'stack') {
      next = moveCard(next, source, entry.permanent ? 'battlefield' : 'graveyard');
    }
  }
  const outcome = item.automatic ? 'resolved' : 'priority passed; apply effects and move the card manually';
  return appendLog(next, `${item.label} — ${outcome}`, item.controllerId);
}

/** Removes an item from anywhere in the stack; a countered spell's card goes to the graveyard. */
export function counterStackItem(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const itemId = numberField(fields, 'itemId');
  const item = state.resolutionStack.find((candidate) => candidate.id === itemId);
  if (!player || !item) return state;
  let next = resetPriority({
    ...state,
    resolutionStack: state.resolutionStack.filter((candidate) => candidate !== item),
  });
  const source = Object.hasOwn(next.cards, item.sourceId) ? next.cards[item.sourceId] : undefined;
  if (item.kind === 'spell' && source?.zone === 'stack') next = moveCard(next, source, 'graveyard');
  return appendLog(next, `${item.label} countered`, player.id);
}
