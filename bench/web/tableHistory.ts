// The mid-game table and the realistic stream of play that the table benchmarks fold.
import type { TableAction } from '../../web/table/actions';
import { applyTableAction } from '../../web/table/applyTableAction';
import { seat } from '../../web/table/fixtures';
import { createTableState } from '../../web/table/setup';
import type { TableState } from '../../web/table/types';
import { zoneCards } from '../../web/table/zones';

const deckNames = [
  'Forest',
  'Swamp',
  'Island',
  'Plains',
  'Mountain',
  'Dark Ritual',
  'Wall of Omens',
  "Night's Whisper",
  'Llanowar Elves',
  'Grizzly Bears',
  'Serra Angel',
  'Counterspell',
  'Lightning Bolt',
  'Sol Ring',
];
/**
 * A table in mid-game with `total` cards: a commander and a deck of total/4 - 1 cards a seat, up to
 * the 99-card library; past 400 cards, the rest are tokens on the battlefields, 20 to an action.
 */
export function midGame(total = 400): TableState {
  const perSeat = Math.min(total / 4 - 1, 99);
  const deck = Array.from({ length: perSeat }, (_, i) => ({
    name: deckNames[i % deckNames.length],
    quantity: 1,
    manaCost: i % 3 === 0 ? '{1}{G}' : '',
  }));
  const seats = ['u1', 'u2', 'u3', 'u4'].map((id, i) =>
    seat(id, [], { cards: deck, commander: 'Omnath', local: i === 0 }),
  );
  let state = createTableState(seats, 40, 1765650000123);
  for (const id of state.playerOrder) {
    state = applyTableAction(state, { type: 'DRAW_CARD', playerId: id, count: 10 });
    for (const card of zoneCards(state, id, 'hand').slice(0, 3)) {
      state = applyTableAction(state, { type: 'MOVE_CARD', cardId: card.id, zone: 'battlefield', x: 30, y: 60 });
    }
    for (let made = 0; made < (total - 400) / 4; made += 20) {
      state = applyTableAction(state, {
        type: 'CREATE_TOKEN',
        playerId: id,
        count: 20,
        idPrefix: `token-${id}-${made}`,
      });
    }
  }
  if (Object.keys(state.cards).length !== total)
    throw new Error(`table of ${Object.keys(state.cards).length} cards, not ${total}`);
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
      else if (roll < 6 && handCards.length)
        action = { type: 'MOVE_CARD', cardId: some(handCards), zone: 'battlefield', x: next(90), y: next(90) };
      else if (roll < 15 && battlefield.length) {
        const card = battlefield[next(battlefield.length)];
        action = { type: card.tapped ? 'UNTAP_CARD' : 'TAP_CARD', cardId: card.id };
      } else if (roll < 19) action = { type: 'DRAW_CARD', playerId: player };
      else if (roll < 22) action = { type: 'CHANGE_LIFE', playerId: player, delta: next(7) - 4 };
      else if (roll < 27 && battlefield.length)
        action = { type: 'MOVE_CARD', cardId: some(battlefield), zone: 'battlefield', x: next(90), y: next(90) };
      else if (roll < 29 && battlefield.length)
        action = { type: 'MOVE_CARD', cardId: some(battlefield), zone: next(3) ? 'graveyard' : 'exile' };
      else if (roll < 30 && graveyard.length) action = { type: 'MOVE_CARD', cardId: some(graveyard), zone: 'hand' };
      else if (roll < 34) action = { type: 'CHAT_MESSAGE', playerId: player, text: 'nice' };
      else if (roll < 37 && battlefield.length) action = { type: 'ADD_COUNTER', cardId: some(battlefield), delta: 1 };
      else if (roll < 39) action = { type: 'UNTAP_ALL', playerId: player };
      else if (roll < 42 && battlefield.length) {
        const target = state.playerOrder[next(4)];
        action = {
          type: 'ADD_ARROW',
          arrow: {
            id: `arrow-${actions.length}`,
            from: { kind: 'card', id: some(battlefield) },
            to: { kind: 'player', id: target },
          },
        };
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

/** The median of a list of samples. */
export function median(samples: number[]): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
