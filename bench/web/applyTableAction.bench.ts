// Benchmarks of the reducer on a four-seat table with 100-card libraries.
// Run: cd web && cd web && npx vitest bench --run --config vitest.bench.config.ts
// Goals on a machine of this kind: a median action under 50 µs, 5,000 realistic actions folded
// in under 250 ms, and at most 2 card objects replaced by one MOVE_CARD.
import { bench, describe } from 'vitest';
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
function midGame(): TableState {
  let state = createTableState(seats, 40, 1765650000123);
  for (const id of state.playerOrder) {
    state = applyTableAction(state, { type: 'DRAW_CARD', playerId: id, count: 10 });
    for (const card of zoneCards(state, id, 'hand').slice(0, 3)) {
      state = applyTableAction(state, { type: 'MOVE_CARD', cardId: card.id, zone: 'battlefield', x: 30, y: 60 });
    }
  }
  return applyTableAction(state, { type: 'SET_ASSISTANCE', enabled: true });
}

const table = midGame();
const hand = zoneCards(table, 'u1', 'hand');
const field = zoneCards(table, 'u1', 'battlefield');
const withItem = applyTableAction(table, { type: 'MOVE_CARD', cardId: hand[0].id, zone: 'stack' });
const tapped = applyTableAction(table, { type: 'TAP_CARD', cardId: field[0].id });

const perType: [TableAction, TableState][] = [
  [{ type: 'QUEUE_MANUAL_TRIGGER', cardId: field[0].id, label: 'attack trigger' }, table],
  [{ type: 'SET_ASSISTANCE', enabled: false }, withItem],
  [{ type: 'PASS_PRIORITY', playerId: 'u1', itemId: 1 }, withItem],
  [{ type: 'COUNTER_STACK_ITEM', playerId: 'u2', itemId: 1 }, withItem],
  [{ type: 'ADD_ARROW', arrow: { id: 'a', from: { kind: 'card', id: field[0].id }, to: { kind: 'player', id: 'u2' } } }, table],
  [{ type: 'REMOVE_ARROW', arrowId: 'a' }, table],
  [{ type: 'CLEAR_ARROWS' }, table],
  [{ type: 'SELECT_CARD', cardId: field[0].id }, table],
  [{ type: 'DRAW_CARD', playerId: 'u1' }, table],
  [{ type: 'CHANGE_LIFE', playerId: 'u1', delta: -3 }, table],
  [{ type: 'CHANGE_POISON', playerId: 'u1', delta: 1 }, table],
  [{ type: 'CHANGE_COMMANDER_TAX', playerId: 'u1', delta: 2 }, table],
  [{ type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'u1', sourcePlayerId: 'u2', delta: 5 }, table],
  [{ type: 'CHANGE_MANA', playerId: 'u1', color: 'G', delta: 1 }, table],
  [{ type: 'MOVE_CARD', cardId: hand[1].id, zone: 'battlefield', x: 40, y: 55 }, table],
  [{ type: 'MOVE_ZONE_CARDS', playerId: 'u1', from: 'hand', zone: 'library', placement: 'top' }, table],
  [{ type: 'TAP_CARD', cardId: field[0].id }, table],
  [{ type: 'UNTAP_CARD', cardId: field[0].id }, tapped],
  [{ type: 'UNTAP_ALL', playerId: 'u1' }, tapped],
  [{ type: 'ADD_COUNTER', cardId: field[0].id, delta: 1 }, table],
  [{ type: 'MODIFY_POWER_TOUGHNESS', cardId: field[0].id, power: 1, toughness: 1 }, table],
  [{ type: 'SET_POWER_TOUGHNESS', cardId: field[0].id, powerModifier: 2, toughnessModifier: 2 }, table],
  [{ type: 'RESET_POWER_TOUGHNESS', cardId: field[0].id }, table],
  [{ type: 'SET_NAMED_COUNTER', cardId: field[0].id, name: 'charge', value: 2 }, table],
  [{ type: 'TOGGLE_FACE_DOWN', cardId: field[0].id }, table],
  [{ type: 'TOGGLE_TRANSFORM', cardId: field[0].id }, table],
  [{ type: 'CHANGE_CONTROLLER', cardId: field[0].id, playerId: 'u2' }, table],
  [{ type: 'SET_CARD_ARTWORK', cardId: field[0].id, artworkUrl: 'https://img.example/a.jpg' }, table],
  [{ type: 'CLONE_CARD', cardId: field[0].id, copyId: 'copy-bench' }, table],
  [{ type: 'ATTACH_CARD', cardId: field[0].id, targetCardId: field[1].id }, table],
  [{ type: 'SET_ANNOTATION', cardId: field[0].id, annotation: 'note' }, table],
  [{ type: 'CREATE_TOKEN', playerId: 'u1', count: 3, idPrefix: 'token-bench' }, table],
  [{ type: 'SHUFFLE_LIBRARY', playerId: 'u1', seed: 1765650000999 }, table],
  [{ type: 'MILL', playerId: 'u1', count: 3 }, table],
  [{ type: 'MULLIGAN', playerId: 'u1', seed: 1765650000999 }, table],
  [{ type: 'REVEAL_CARD', cardId: hand[1].id }, table],
  [{ type: 'HIDE_CARD', cardId: field[0].id }, table],
  [{ type: 'ROLL_DIE', playerId: 'u1', sides: 20, result: 7 }, table],
  [{ type: 'FLIP_COIN', playerId: 'u1', result: 'heads' }, table],
  [{ type: 'CHAT_MESSAGE', playerId: 'u1', text: 'good luck' }, table],
  [{ type: 'SET_PHASE', phase: 'main-1' }, table],
  [{ type: 'NEXT_PHASE' }, table],
  [{ type: 'NEXT_TURN' }, table],
];

/** A deterministic stream of plausible play, chosen from what the current state offers. */
function realisticHistory(start: TableState, length: number): TableAction[] {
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

const history = realisticHistory(table, 5000);
const fold = () => history.reduce(applyTableAction, table);

function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Figures the bench table does not show: medians per action type, the fold, and identity sharing.
{
  const medians = perType.map(([action, state]) => {
    for (let i = 0; i < 200; i += 1) applyTableAction(state, action);
    const samples: number[] = [];
    for (let i = 0; i < 2000; i += 1) {
      const t0 = performance.now();
      applyTableAction(state, action);
      samples.push((performance.now() - t0) * 1000);
    }
    return [action.type, median(samples)] as const;
  });
  for (const [type, us] of medians) console.log(`median ${type.padEnd(24)} ${us.toFixed(2)} µs`);
  console.log(`median of all action types: ${median(medians.map(([, us]) => us)).toFixed(2)} µs (goal < 50)`);
  const folds: number[] = [];
  for (let i = 0; i < 10; i += 1) {
    const t0 = performance.now();
    fold();
    folds.push(performance.now() - t0);
  }
  console.log(`fold of ${history.length} realistic actions: median ${median(folds).toFixed(1)} ms (goal < 250)`);
  const moved = applyTableAction(table, { type: 'MOVE_CARD', cardId: hand[1].id, zone: 'battlefield', x: 40, y: 55 });
  const replaced = Object.keys(table.cards).filter((id) => moved.cards[id] !== table.cards[id]).length;
  console.log(`card objects replaced by one MOVE_CARD: ${replaced} of ${Object.keys(table.cards).length} (goal <= 2)`);
}

describe('one action of each type', () => {
  for (const [action, state] of perType) bench(action.type, () => void applyTableAction(state, action));
});

describe('folding a history', () => {
  bench(`${history.length} realistic actions`, () => void fold(), { iterations: 10 });
});
