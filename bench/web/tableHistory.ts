// The mid-game table and the realistic stream of play that the table benchmarks fold.
import type { TableAction } from '../../web/table/actions';
import { applyTableAction } from '../../web/table/applyTableAction';
import { seat } from '../../web/table/fixtures';
import { createTableState } from '../../web/table/setup';
import type { TableState } from '../../web/table/types';
import { zoneCards } from '../../web/table/zones';

const deckNames = [
  'Forest', 'Swamp', 'Island', 'Plains', 'Mountain', 'Dark Ritual', 'Wall of Omens', 'Night\'s Whisper',
  'Llanowar Elves', 'Grizzly Bears', 'Serra Angel', 'Counterspell', 'Lightning Bolt', 'Sol Ring',
];
const deck = Array.from({ length: 100 }, (_, i) => ({ name: deckNames[i % deckNames.length], quantity: 1, manaCost: i % 3 === 0 ? '{1}{G}' : '' }));
const seats = ['u1', 'u2', 'u3', 'u4'].map((id, i) => seat(id, [], { cards: deck, commander: 'Omnath', local: i === 0 }));

/** A table in mid-game: seven cards in every hand and a few permanents out. */
export function midGame(): TableState {
  let state = createTableState(seats, 40, 1765650000123);
  for (const id of state.playerOrder) {
    state = applyTableAction(state, { type: 'DRAW_CARD', playerId: id, count: 10 });
    for (const card of zoneCards(state, id, 'hand').slice(0, 3)) {
      state = applyTableAction(state, { type: 'MOVE_CARD', cardId: card.id, zone: 'battlefield', x: 30, y: 60 });
    }
  }
  return applyTableAction(state, { type: 'SET_ASSISTANCE', enabled: true });
}

/** A deterministic stream of plausible play, chosen from what the current state offers. */
export function realisticHistory(start: TableState, length: number): TableAction[] {
  // mulberry32: the low bits of a plain power-of-two LCG repeat too soon for small ranges.
  let x = 12345;
  const next = (n: number) => {
    x = (x + 0x6d2b79f5) >>> 0;
    let t = Math.imul(x ^ (x >>> 15), 1 | x);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
  const actions: TableAction[] = [];
  let state = start;
  while (actions.length < length) {
    const player = state.playerOrder[next(4)];
    const handCards = zoneCards(state, player, 'hand');
    const battlefield = zoneCards(state, player, 'battlefield');
    const top = state.resolutionStack.at(-1);
    let action: TableAction;
    if (top && state.priorityPlayerId) {
      action = { type: 'PASS_PRIORITY', playerId: state.priorityPlayerId, itemId: top.id };
    } else {
      // Weights out of 40, roughly what a game's history holds; tokens are rare.
      const roll = next(40);
      const some = (list: readonly { id: string }[]) => list[next(list.length)].id;
      if (roll < 2 && handCards.length) action = { type: 'MOVE_CARD', cardId: some(handCards), zone: 'stack' };
      else if (roll < 6 && handCards.length) action = { type: 'MOVE_CARD', cardId: some(handCards), zone: 'battlefield', x: next(90), y: next(90) };
      else if (roll < 14 && battlefield.length) {
        const card = battlefield[next(battlefield.length)];
        action = { type: card.tapped ? 'UNTAP_CARD' : 'TAP_CARD', cardId: card.id };
      } else if (roll < 17) action = { type: 'DRAW_CARD', playerId: player };
      else if (roll < 20) action = { type: 'CHANGE_LIFE', playerId: player, delta: next(7) - 4 };
      else if (roll < 26 && battlefield.length) action = { type: 'MOVE_CARD', cardId: some(battlefield), zone: 'battlefield', x: next(90), y: next(90) };
      else if (roll < 28 && battlefield.length) action = { type: 'MOVE_CARD', cardId: some(battlefield), zone: 'graveyard' };
      else if (roll < 31) action = { type: 'CHAT_MESSAGE', playerId: player, text: 'nice' };
      else if (roll < 32) action = { type: 'CREATE_TOKEN', playerId: player, idPrefix: `token-${actions.length}` };
      else if (roll < 34 && battlefield.length) action = { type: 'ADD_COUNTER', cardId: some(battlefield), delta: 1 };
      else if (roll < 36) action = { type: 'UNTAP_ALL', playerId: player };
      else action = { type: 'NEXT_PHASE' };
    }
    actions.push(action);
    state = applyTableAction(state, action);
  }
  return actions;
}


/** The median of a list of samples. */
export function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
