// The reducer over a realistic game: 5,000 actions of a four-seat table (draws, plays, taps,
// untap-all, counters, life, moves between zones, arrows, chat, priority passes), each timed on its
// own, at 100, 400 (four 100-card decks) and 2,000 cards on the table. Every action is followed by
// the floor: the plainest immutable change a user could write on the same state (the state and its
// card map copied, one card replaced). Figures are p50 and p99 over all actions of all rounds.
// Run: cd web && npx vitest bench --run --config vitest.bench.config.ts applyTableAction
import { bench, describe } from 'vitest';
import type { TableAction } from '../../web/table/actions';
import { applyTableAction } from '../../web/table/applyTableAction';
import type { TableState } from '../../web/table/types';
import { zoneCards } from '../../web/table/zones';
import { midGame, realisticHistory } from './tableHistory';

const HISTORY = 5_000;
const ROUNDS = 4;

function plainChange(state: TableState, cardId: string): TableState {
  const card = state.cards[cardId];
  return { ...state, cards: { ...state.cards, [cardId]: { ...card, tapped: !card.tapped } } };
}

function percentile(samples: number[], p: number): number {
  const sorted = Float64Array.from(samples).sort();
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
}

const fmt = (us: number) => us.toFixed(2).padStart(8);

interface Measured {
  actions: number[];
  floor: number[];
  byType: Map<string, number[]>;
}

/** Folds the history ROUNDS times; each action timed, then the floor on the state it produced. */
function measure(start: TableState, history: readonly TableAction[]): Measured {
  const floorCard = zoneCards(start, 'u1', 'library')[0].id;
  const result: Measured = { actions: [], floor: [], byType: new Map() };
  history.reduce(applyTableAction, start); // warm-up, not measured
  for (let round = 0; round < ROUNDS; round += 1) {
    let state = start;
    for (const action of history) {
      const t0 = performance.now();
      const next = applyTableAction(state, action);
      const t1 = performance.now();
      const plain = plainChange(next, floorCard);
      const t2 = performance.now();
      if (plain === next) throw new Error('unreachable');
      state = next;
      const us = (t1 - t0) * 1000;
      result.actions.push(us);
      result.floor.push((t2 - t1) * 1000);
      const list = result.byType.get(action.type) ?? [];
      list.push(us);
      result.byType.set(action.type, list);
    }
  }
  return result;
}

const tables = [100, 400, 2_000].map((total) => {
  const start = midGame(total);
  return { total, start, history: realisticHistory(start, HISTORY) };
});

for (const { total, start, history } of tables) {
  const cards = Object.keys(start.cards).length;
  const m = measure(start, history);
  const lines = [
    `${cards} cards on the table, ${history.length}-action game mix x ${ROUNDS} rounds (${m.actions.length} actions timed):`,
    `  applyTableAction  p50 ${fmt(percentile(m.actions, 0.5))} µs  p99 ${fmt(percentile(m.actions, 0.99))} µs  max ${fmt(Math.max(...m.actions))} µs`,
    `  floor             p50 ${fmt(percentile(m.floor, 0.5))} µs  p99 ${fmt(percentile(m.floor, 0.99))} µs  (state and card map copied, one card replaced)`,
  ];
  if (total === 400) {
    lines.push('  by action type (actions in the mix, p50, p99):');
    for (const [type, samples] of [...m.byType].sort((a, b) => b[1].length - a[1].length)) {
      lines.push(`    ${type.padEnd(16)} ${String(samples.length / ROUNDS).padStart(5)} ${fmt(percentile(samples, 0.5))} µs ${fmt(percentile(samples, 0.99))} µs`);
    }
    const hand = zoneCards(start, 'u1', 'hand');
    const moved = applyTableAction(start, { type: 'MOVE_CARD', cardId: hand[1].id, zone: 'battlefield', x: 40, y: 55 });
    const replaced = Object.keys(start.cards).filter((id) => moved.cards[id] !== start.cards[id]).length;
    lines.push(`  card objects replaced by one MOVE_CARD: ${replaced} of ${cards}`);
  }
  console.log(lines.join('\n'));
}

describe('folding the game mix', () => {
  for (const { start, history } of tables) {
    bench(`${history.length} actions, ${Object.keys(start.cards).length} cards`, () => void history.reduce(applyTableAction, start), { iterations: 5 });
  }
});
