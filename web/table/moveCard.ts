import { findAssistedEffect } from './assistedEffects';
import { cardList, replaceCards } from './cardIndex';
import { controlAnnotation } from './controlAnnotation';
import { actionCard, field, INVALID, optionalNumber, optionalText, type Fields } from './fields';
import { appendLog, playerName } from './log';
import { payManaCost } from './payment';
import { pushResolutionItem, resetPriority } from './priority';
import { isPlausibleManaCost } from './limits';
import { isZone } from './zoneCodes';
import type { CardMap, TableCard, TableState, Zone } from './types';
import { withoutCard } from './update';
import { zoneOrderBound } from './zones';

export interface MoveOptions {
  placement?: string;
  x?: number;
  y?: number;
  zIndex?: number;
  manaCost?: string;
}

/** Detaches every card attached to `cardId`; untouched cards keep their objects. */
export function detachFrom(cards: CardMap, cardId: string): CardMap {
  const attached = cardList(cards).filter((card) => card.attachedTo === cardId);
  return replaceCards(
    cards,
    attached.map((card) => ({ ...card, attachedTo: null })),
  );
}

/** A token that leaves the battlefield leaves the game, and so do the arrows that point at it. */
function removeToken(state: TableState, cards: CardMap, tokenId: string): TableState {
  const arrows = state.arrows.filter((arrow) => !isCardEnd(arrow.from, tokenId) && !isCardEnd(arrow.to, tokenId));
  return {
    ...state,
    cards: withoutCard(cards, tokenId),
    arrows: arrows.length === state.arrows.length ? state.arrows : arrows,
    selectedCardId: null,
  };
}

const isCardEnd = (end: { kind: string; id: string }, cardId: string) => end.kind === 'card' && end.id === cardId;

function newOrder(cards: CardMap, card: TableCard, target: Zone, placement: string | undefined): number {
  if (target === 'library' && placement === 'top') return zoneOrderBound(cards, card.ownerId, 'library', 'min') - 1;
  return zoneOrderBound(cards, card.ownerId, target, 'max') + 1;
}

/** The card as it lands in `target`: battlefield state survives only on the battlefield. */
function landedCard(
  state: TableState,
  card: TableCard,
  target: Zone,
  order: number,
  cost: string,
  options: MoveOptions,
): TableCard {
  const onBattlefield = target === 'battlefield';
  const controllerId = onBattlefield ? card.controllerId : card.ownerId;
  return {
    ...card,
    manaCost: cost,
    zone: target,
    controllerId,
    annotation: controlAnnotation(
      card.annotation,
      playerName(state, card.ownerId),
      onBattlefield && controllerId !== card.ownerId,
    ),
    order,
    tapped: onBattlefield && card.tapped,
    attachedTo: onBattlefield ? card.attachedTo : null,
    revealed: target !== 'hand' && target !== 'library',
    battlefieldX: onBattlefield ? (options.x ?? card.battlefieldX ?? 50) : null,
    battlefieldY: onBattlefield ? (options.y ?? card.battlefieldY ?? 50) : null,
    rotation: onBattlefield ? card.rotation : 0,
    zIndex: onBattlefield ? (options.zIndex ?? card.zIndex) : 0,
    transformed: onBattlefield && card.transformed,
  };
}

/**
 * Moves one card with every rule a move carries: ordering, detaching, a token leaving the game,
 * payment from the owner's pool, the resolution stack's steps and the move's log line.
 */
export function moveCard(state: TableState, card: TableCard, target: Zone, options: MoveOptions = {}): TableState {
  const from = card.zone;
  const cost = options.manaCost ?? card.manaCost;
  const pays = (from === 'hand' || from === 'commander') && (target === 'battlefield' || target === 'stack');
  const order = newOrder(state.cards, card, target, options.placement);
  const cards = target === 'battlefield' ? state.cards : detachFrom(state.cards, card.id);
  if (card.token && target !== 'battlefield') return removeToken(state, cards, card.id);

  const moved = landedCard(state, card, target, order, cost, options);
  let next: TableState = { ...state, cards: replaceCards(cards, [moved]), selectedCardId: null };
  if (pays) next = payManaCost(next, card.ownerId, cost);
  next = stackSteps(next, card, moved);
  if (target !== 'battlefield' && target !== from) {
    next = appendLog(next, `${moved.name} moved to ${target}`, card.ownerId);
  }
  return next;
}

/** Keeps the resolution stack in step with a card that left or entered the stack or the battlefield. */
function stackSteps(state: TableState, before: TableCard, after: TableCard): TableState {
  let next = state;
  if (before.zone === 'stack' && after.zone !== 'stack') {
    const stack = next.resolutionStack.filter((item) => !(item.kind === 'spell' && item.sourceId === before.id));
    next = resetPriority(stack.length === next.resolutionStack.length ? next : { ...next, resolutionStack: stack });
  }
  const entry = findAssistedEffect(after.name);
  if (after.zone === 'stack' && before.zone !== 'stack') {
    const automatic = next.assistanceEnabled && entry !== undefined;
    next = pushResolutionItem(next, after.id, before.controllerId, 'spell', automatic, after.name);
  }
  if (
    after.zone === 'battlefield' &&
    before.zone !== 'battlefield' &&
    next.assistanceEnabled &&
    entry?.permanent &&
    entry.effects.length > 0 &&
    !after.faceDown
  ) {
    next = pushResolutionItem(next, after.id, before.controllerId, 'trigger', true, `${after.name} · enters`);
  }
  return next;
}

/** MOVE_CARD as it arrives: every optional field must have its type when present. */
export function moveCardAction(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const target = field(fields, 'zone');
  if (!card || !isZone(target)) return state;
  const placement = optionalText(fields, 'placement');
  const x = optionalNumber(fields, 'x');
  const y = optionalNumber(fields, 'y');
  const zIndex = optionalNumber(fields, 'zIndex');
  const manaCost = optionalText(fields, 'manaCost');
  if (placement === INVALID || x === INVALID || y === INVALID || zIndex === INVALID || manaCost === INVALID)
    return state;
  if (manaCost !== undefined && !isPlausibleManaCost(manaCost)) return state;
  return moveCard(state, card, target, { placement, x, y, zIndex, manaCost });
}
