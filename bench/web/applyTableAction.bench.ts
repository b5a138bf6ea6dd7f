// The reducer over a realistic game: 5,000 actions of a four-seat table (draws, plays, taps,
// untap-all, counters, life, moves between zones, arrows, chat, priority passes), each timed on its
// own, at 100, 400 (four 100-card decks) and 2,000 cards on the table. Every action is followed by
// the floor: the plainest immutable change a user could write on the same state (the state and its
// card map copied, one card replaced). Figures are p50 and p99 over all actions of all rounds.
// Run: cd web && npx vitest bench --run --config vitest.bench.config.ts applyTableAction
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
const HISTORY = 5_000;
const ROUNDS = 4;

/**
 * A table in mid-game with `total` cards: a commander and a deck of total/4 - 1 cards a seat, up to
 * the 99-card library; past 400 cards, the rest are tokens on the battlefields, 20 to an action.
 */
function midGame(total: number): TableState {
  const perSeat = Math.min(total / 4 - 1, 99);
  const deck = Array.from({ length: perSeat }, (_, i) => ({ name: deckNames[i % deckNames.length], quantity: 1, manaCost: i % 3 === 0 ? '{1}{G}' : '' }));
  const seats = ['u1', 'u2', 'u3', 'u4'].map((id, i) => seat(id, [], { cards: deck, commander: 'Omnath', local: i === 0 }));
  let state = createTableState(seats, 40, 1765650000123);
  for (const id of state.playerOrder) {
    state = applyTableAction(state, { type: 'DRAW_CARD', playerId: id, count: 10 });
    for (const card of zoneCards(state, id, 'hand').slice(0, 3)) {
      state = applyTableAction(state, { type: 'MOVE_CARD', cardId: card.id, zone: 'battlefield', x: 30, y: 60 });
    }
    for (let made = 0; made < (total - 400) / 4; made += 20) {
      state = applyTableAction(state, { type: 'CREATE_TOKEN', playerId: id, count: 20, idPrefix: `token-${id}-${made}` });
    }
  }
  if (Object.keys(state.cards).length !== total) throw new Error(`table of ${Object.keys(state.cards).length} cards, not ${total}`);
  return applyTableAction(state, { type: 'SET_ASSISTANCE', enabled: true });
}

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
  let arrows = 0;
  while (actions.length < length) {
    const player = state.playerOrder[next(4)];
    const handCards = zoneCards(state, player, 'hand');
    const battlefield = zoneCards(state, player, 'battlefield');
    const graveyard = zoneCards(state, player, 'graveyard');
    const top = state.resolutionStack.at(-1);
    const some = (list: readonly { id: string }[]) => list[next(list.length)].id;
    let action: TableAction;
    if (top && state.priorityPlayerId) {
      action = { type: 'PASS_PRIORITY', playerId: state.priorityPlayerId, itemId: top.id };
    } else {
      // Weights out of 50, roughly what a game's history holds.
      const roll = next(50);
      if (roll < 2 && handCards.length) action = { type: 'MOVE_CARD', cardId: some(handCards), zone: 'stack' };
      else if (roll < 6 && handCards.length) action = { type: 'MOVE_CARD', cardId: some(handCards), zone: 'battlefield', x: next(90), y: next(90) };
      else if (roll < 15 && battlefield.length) {
        const card = battlefield[next(battlefield.length)];
        action = { type: card.tapped ? 'UNTAP_CARD' : 'TAP_CARD', cardId: card.id };
      } else if (roll < 19) action = { type: 'DRAW_CARD', playerId: player };
      else if (roll < 22) action = { type: 'CHANGE_LIFE', playerId: player, delta: next(7) - 4 };
      else if (roll < 27 && battlefield.length) action = { type: 'MOVE_CARD', cardId: some(battlefield), zone: 'battlefield', x: next(90), y: next(90) };
      else if (roll < 29 && battlefield.length) action = { type: 'MOVE_CARD', cardId: some(battlefield), zone: next(3) ? 'graveyard' : 'exile' };
      else if (roll < 30 && graveyard.length) action = { type: 'MOVE_CARD', cardId: some(graveyard), zone: 'hand' };
      else if (roll < 34) action = { type: 'CHAT_MESSAGE', playerId: player, text: 'nice' };
      else if (roll < 37 && battlefield.length) action = { type: 'ADD_COUNTER', cardId: some(battlefield), delta: 1 };
      else if (roll < 39) action = { type: 'UNTAP_ALL', playerId: player };
      else if (roll < 42 && battlefield.length) {
        const target = state.playerOrder[next(4)];
        action = { type: 'ADD_ARROW', arrow: { id: `arrow-${actions.length}`, from: { kind: 'card', id: some(battlefield) }, to: { kind: 'player', id: target } } };
        arrows += 1;
      } else if (roll < 43 && arrows > 0) {
        action = { type: 'CLEAR_ARROWS' };
        arrows = 0;
      } else action = { type: 'NEXT_PHASE' };
    }
    actions.push(action);
    state = applyTableAction(state, action);
  }
  return actions;
}

/** The floor: the state and its card map copied with one card replaced. */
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
