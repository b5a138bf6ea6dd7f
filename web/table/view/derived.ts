import { findAssistedEffect } from '../assistedEffects';
import { zoneCards } from '../zones';
import type { TableAction } from '../actions';
import type { TableCard, TableState } from '../types';

// Facts the board draws, worked out from the state on every draw. Kept apart from the components
// so the rules of the top bar and the hand row are tested without a page.

const isBot = (playerId: string) => playerId.startsWith('bot-');

/** The seats other than the local player's, in seat order. */
export function opponentIds(state: TableState): string[] {
  return state.playerOrder.filter((id) => id !== state.localPlayerId);
}

/** The seat after the active player, wrapping. */
export function nextPlayerId(state: TableState): string {
  const order = state.playerOrder;
  const at = order.indexOf(state.activePlayerId);
  return order[(at + 1) % order.length] ?? state.activePlayerId;
}

export function botsInvolved(state: TableState): boolean {
  return isBot(state.activePlayerId) || isBot(nextPlayerId(state));
}

/** The phase may be advanced by the local player: nothing waits to resolve, and it is not another player's turn to claim. */
export function mayAdvance(state: TableState): boolean {
  if (state.resolutionStack.length > 0) return false;
  return state.phase !== 'end' || state.localPlayerId === nextPlayerId(state) || botsInvolved(state);
}

/** Priority may be passed from this view: a local table lets anyone pass for the holder. */
export function mayPass(state: TableState, localTable: boolean): boolean {
  const top = state.resolutionStack.at(-1);
  if (!top || state.priorityPlayerId === null) return false;
  return localTable || state.priorityPlayerId === state.localPlayerId;
}

/** "Draw opening hand" is offered on turn 1 while the whole deck (at least 7 cards) is still in the library. */
export function openingDrawOffered(state: TableState): boolean {
  if (state.turn !== 1) return false;
  const me = state.localPlayerId;
  if (zoneCards(state, me, 'hand').length > 0) return false;
  const commanderId = state.players[me]?.commanderCardId ?? '';
  let owned = 0;
  for (const card of Object.values(state.cards)) if (card.ownerId === me && card.id !== commanderId) owned += 1;
  const library = zoneCards(state, me, 'library').length;
  return library === owned && library >= 7;
}

export const playerName = (state: TableState, playerId: string | null): string =>
  playerId !== null && Object.hasOwn(state.players, playerId) ? state.players[playerId].name : '';

/** A phase code shown with every hyphen as a space ("main 1"). */
export const phaseLabel = (code: string) => code.replaceAll('-', ' ');
/** The turn status shows the code with only its first hyphen as a space. */
export const turnPhaseLabel = (code: string) => code.replace('-', ' ');

export interface PrimaryActionStatus {
  label: string;
  enabled: boolean;
  title?: string;
  action?: TableAction;
}

/** The top bar's main button: pass priority while something waits to resolve, else start a turn or advance the phase. */
export function primaryAction(state: TableState, localTable: boolean): PrimaryActionStatus {
  const top = state.resolutionStack.at(-1);
  if (top) {
    const holder = state.priorityPlayerId;
    if (holder !== null && mayPass(state, localTable)) {
      return {
        label: 'Pass priority',
        enabled: true,
        action: { type: 'PASS_PRIORITY', playerId: holder, itemId: top.id },
      };
    }
    return { label: `Waiting for ${holder === null ? 'priority' : playerName(state, holder)}`, enabled: false };
  }
  const next = nextPlayerId(state);
  const label = state.phase === 'end' && state.localPlayerId === next ? 'Start your turn' : 'Next phase';
  const enabled = mayAdvance(state);
  const title = enabled ? 'Advance to the next phase' : `Waiting for ${playerName(state, next)} to claim the next turn`;
  return { label, enabled, title, action: { type: 'NEXT_PHASE' } };
}

/** A card is cast through the stack when assistance is on, it is face up in the hand or command zone, and its effects are reviewed. */
export function castsThroughStack(state: TableState, card: TableCard): boolean {
  return (
    state.assistanceEnabled &&
    !card.faceDown &&
    (card.zone === 'hand' || card.zone === 'commander') &&
    findAssistedEffect(card.name) !== undefined
  );
}

/**
 * What a double-click on a card sends: a battlefield card taps or untaps; a card of the own hand
 * or command zone is played, through the stack when it is cast that way. Anything else sends nothing.
 */
export function doubleClickAction(state: TableState, card: TableCard): TableAction | undefined {
  if (card.zone === 'battlefield') return { type: card.tapped ? 'UNTAP_CARD' : 'TAP_CARD', cardId: card.id };
  if ((card.zone !== 'hand' && card.zone !== 'commander') || card.ownerId !== state.localPlayerId) return undefined;
  if (castsThroughStack(state, card))
    return { type: 'MOVE_CARD', cardId: card.id, zone: 'stack', manaCost: card.manaCost };
  const own = zoneCards(state, state.localPlayerId, 'battlefield');
  const zIndex = own.length === 0 ? 0 : 1 + Math.max(...own.map((c) => c.zIndex));
  return {
    type: 'MOVE_CARD',
    cardId: card.id,
    zone: 'battlefield',
    x: 42 + (own.length % 5) * 4,
    y: 52,
    zIndex,
    manaCost: card.manaCost,
  };
}
