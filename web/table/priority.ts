import { MAX_STACK_ITEMS } from './limits';
import type { StackItemKind, TableState } from './types';

/** Seats that take part in priority, in seat order: every seat but the bots. */
export function humanSeats(state: TableState): string[] {
  return state.playerOrder.filter((id) => !id.startsWith('bot-'));
}

/**
 * Restarts priority on the current top item: with an empty stack nobody holds it, otherwise the
 * first human going round the seats from the active player.
 */
export function resetPriority(state: TableState): TableState {
  let holder: string | null = null;
  if (state.resolutionStack.length > 0) {
    const order = state.playerOrder;
    const start = Math.max(0, order.indexOf(state.activePlayerId));
    for (let step = 0; step < order.length; step += 1) {
      const id = order[(start + step) % order.length];
      if (!id.startsWith('bot-')) {
        holder = id;
        break;
      }
    }
  }
  return { ...state, priorityPlayerId: holder, priorityPasses: 0 };
}

/**
 * Puts a new item on top of the resolution stack and restarts priority. A full stack takes no new
 * item and the state stays as it was, so a manual trigger is refused and a move goes ahead.
 */
export function pushResolutionItem(
  state: TableState,
  sourceId: string,
  controllerId: string,
  kind: StackItemKind,
  automatic: boolean,
  label: string,
): TableState {
  if (state.resolutionStack.length >= MAX_STACK_ITEMS) return state;
  const cardName = Object.hasOwn(state.cards, sourceId) ? state.cards[sourceId].name : '';
  const item = { id: state.nextResolutionId, sourceId, cardName, controllerId, kind, automatic, label };
  return resetPriority({
    ...state,
    resolutionStack: [...state.resolutionStack, item],
    nextResolutionId: state.nextResolutionId + 1,
  });
}
