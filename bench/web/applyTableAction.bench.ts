// Benchmarks of the reducer on a four-seat table with 100-card libraries.
// Run: cd web && npx vitest bench --run --config vitest.bench.config.ts
// Goals on a machine of this kind: a median action under 50 µs, 5,000 realistic actions folded
// in under 250 ms, and at most 2 card objects replaced by one MOVE_CARD.
import { bench, describe } from 'vitest';
import type { TableAction } from '../../web/table/actions';
import { applyTableAction } from '../../web/table/applyTableAction';
import type { TableState } from '../../web/table/types';
import { zoneCards } from '../../web/table/zones';
import { median, midGame, realisticHistory } from './tableHistory';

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

const history = realisticHistory(table, 5000);
const fold = () => history.reduce(applyTableAction, table);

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
