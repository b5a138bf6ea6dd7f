// The reducer over a realistic game: 5,000 actions of a four-seat table (draws, plays, taps,
// untap-all, counters, life, moves between zones, arrows, chat, priority passes), each timed on its
// own, at 100, 400 (four 100-card decks) and 2,000 cards on the table. Every action is followed by
// two floors on the state it produced, in alternating order:
// - the copied map: the plainest immutable change on the engine's own shape (the state and its card
//   map copied, one card replaced). It is linear in the cards, like the engine's own changes.
// - the bucketed map: the same one-card change on the same cards kept in 64 buckets by a hash of the
//   id (the bucket list and one bucket copied). It grows with the square root of the table at
//   most, so it is the floor a structure that is not linear in the table could reach.
// Figures are p50 and p99 over all actions of all rounds.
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

const BUCKETS = 64;
type TableCard = TableState['cards'][string];
type Bucketed = readonly Readonly<Record<string, TableCard>>[];

function bucketOf(id: string): number {
  let h = 0;
  for (let i = 0; i < id.length; i += 1) h = (h * 31 + id.charCodeAt(i)) | 0;
  return (h >>> 0) % BUCKETS;
}

function bucketed(cards: TableState['cards']): Bucketed {
  const buckets: Record<string, TableCard>[] = Array.from({ length: BUCKETS }, () => ({}));
  for (const [id, card] of Object.entries(cards)) buckets[bucketOf(id)][id] = card;
  return buckets;
}

/** The same one-card change on the bucketed map: the bucket list and one bucket copied. */
function bucketedChange(cards: Bucketed, cardId: string): Bucketed {
  const b = bucketOf(cardId);
  const card = cards[b][cardId];
  const next = cards.slice();
  next[b] = { ...cards[b], [cardId]: { ...card, tapped: !card.tapped } };
  return next;
}

function percentile(samples: number[], p: number): number {
  const sorted = Float64Array.from(samples).sort();
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
}

const fmt = (us: number) => us.toFixed(2).padStart(8);

interface Measured {
  actions: number[];
  floor: number[];
  buckets: number[];
  byType: Map<string, number[]>;
}

/** Folds the history ROUNDS times; each action timed, then both floors on the state it produced. */
function measure(start: TableState, history: readonly TableAction[]): Measured {
  const floorCard = zoneCards(start, 'u1', 'library')[0].id;
  const result: Measured = { actions: [], floor: [], buckets: [], byType: new Map() };
  history.reduce(applyTableAction, start); // warm-up, not measured
  let sink = 0;
  let n = 0;
  for (let round = 0; round < ROUNDS; round += 1) {
    let state = start;
    // The bucketed copy of the cards follows the game; building it is not timed.
    let buckets = bucketed(start.cards);
    for (const action of history) {
      const t0 = performance.now();
      const next = applyTableAction(state, action);
      const t1 = performance.now();
      if (next.cards !== state.cards) buckets = bucketed(next.cards);
      let copied: number;
      let split: number;
      const timeCopied = () => {
        const a = performance.now();
        const plain = plainChange(next, floorCard);
        copied = performance.now() - a;
        if (plain === next) throw new Error('unreachable');
      };
      const timeSplit = () => {
        const a = performance.now();
        const changed = bucketedChange(buckets, floorCard);
        split = performance.now() - a;
        sink += changed.length;
      };
      if (n % 2 === 0) {
        timeCopied();
        timeSplit();
      } else {
        timeSplit();
        timeCopied();
      }
      n += 1;
      state = next;
      const us = (t1 - t0) * 1000;
      result.actions.push(us);
      result.floor.push(copied! * 1000);
      result.buckets.push(split! * 1000);
      const list = result.byType.get(action.type) ?? [];
      list.push(us);
      result.byType.set(action.type, list);
    }
  }
  if (sink !== n * BUCKETS) throw new Error('unreachable');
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
    `  copied map        p50 ${fmt(percentile(m.floor, 0.5))} µs  p99 ${fmt(percentile(m.floor, 0.99))} µs  (state and card map copied, one card replaced)`,
    `  bucketed map      p50 ${fmt(percentile(m.buckets, 0.5))} µs  p99 ${fmt(percentile(m.buckets, 0.99))} µs  (the floor: 64 buckets, the list and one bucket copied)`,
    `  applyTableAction / bucketed map  p50 ${(percentile(m.actions, 0.5) / percentile(m.buckets, 0.5)).toFixed(1)}x  p99 ${(percentile(m.actions, 0.99) / percentile(m.buckets, 0.99)).toFixed(1)}x`,
  ];
  if (total === 400) {
    lines.push('  by action type (actions in the mix, p50, p99):');
    for (const [type, samples] of [...m.byType].sort((a, b) => b[1].length - a[1].length)) {
      lines.push(
        `    ${type.padEnd(16)} ${String(samples.length / ROUNDS).padStart(5)} ${fmt(percentile(samples, 0.5))} µs ${fmt(percentile(samples, 0.99))} µs`,
      );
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
    bench(
      `${history.length} actions, ${Object.keys(start.cards).length} cards`,
      () => void history.reduce(applyTableAction, start),
      { iterations: 5 },
    );
  }
});
