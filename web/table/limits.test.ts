import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { tableWith } from './fixtures';
import {
  MAX_ARROWS,
  MAX_ARTWORK_URL_LENGTH,
  MAX_CARD_NAME_LENGTH,
  MAX_COUNTER_NAME_LENGTH,
  MAX_ID_LENGTH,
  MAX_NAMED_COUNTERS,
  MAX_STACK_ITEMS,
  MAX_TABLE_CARDS,
} from './limits';
import type { TableState } from './types';

const table = tableWith({ p1: { battlefield: ['Knight', 'Squire'] }, p2: { battlefield: ['Ogre'] } });
const fold = (state: TableState, actions: Iterable<TableAction>) => {
  let next = state;
  for (const action of actions) next = applyTableAction(next, action);
  return next;
};
function* repeat<T>(times: number, make: (i: number) => T): Generator<T> {
  for (let i = 0; i < times; i += 1) yield make(i);
}
const cardCount = (state: TableState) => Object.keys(state.cards).length;

describe('what a peer can add to a table', () => {
  it(`stops at ${MAX_TABLE_CARDS} cards, however many tokens and copies a peer asks for`, () => {
    // 2,500 full token actions would make 50,000 cards, each one walked by every later move.
    const full = fold(
      table,
      repeat(2_500, () => ({ type: 'CREATE_TOKEN', playerId: 'p2', count: 20 })),
    );
    expect(cardCount(full)).toBe(MAX_TABLE_CARDS - ((MAX_TABLE_CARDS - cardCount(table)) % 20));
    const room = MAX_TABLE_CARDS - cardCount(full);
    expect(applyTableAction(full, { type: 'CREATE_TOKEN', playerId: 'p1', count: room + 1 })).toBe(full);
    const topped = applyTableAction(full, { type: 'CREATE_TOKEN', playerId: 'p1', count: room });
    expect(cardCount(topped)).toBe(MAX_TABLE_CARDS);
    expect(applyTableAction(topped, { type: 'CREATE_TOKEN', playerId: 'p1' })).toBe(topped);
    expect(applyTableAction(topped, { type: 'CLONE_CARD', cardId: 'p1-card-0' })).toBe(topped);
  });

  it(`keeps at most ${MAX_NAMED_COUNTERS} named counters on a card and cuts long names`, () => {
    const set = (name: string, value = 1): TableAction => ({
      type: 'SET_NAMED_COUNTER',
      cardId: 'p1-card-0',
      name,
      value,
    });
    const full = fold(
      table,
      repeat(10_000, (i) => set(`counter ${i}`)),
    );
    expect(Object.keys(full.cards['p1-card-0'].namedCounters)).toHaveLength(MAX_NAMED_COUNTERS);
    expect(applyTableAction(full, set('one more'))).toBe(full);
    expect(applyTableAction(full, set('counter 0', 5)).cards['p1-card-0'].namedCounters['counter 0']).toBe(5);
    const freed = applyTableAction(full, set('counter 0', 0));
    expect(applyTableAction(freed, set('one more')).cards['p1-card-0'].namedCounters['one more']).toBe(1);

    const long = applyTableAction(table, set('c'.repeat(1 << 20), 2));
    expect(long.cards['p1-card-0'].namedCounters).toEqual({ ['c'.repeat(MAX_COUNTER_NAME_LENGTH)]: 2 });
  });

  it(`keeps at most ${MAX_ARROWS} arrows; an arrow drawn again still moves to the end`, () => {
    const arrow = (id: string): TableAction => ({
      type: 'ADD_ARROW',
      arrow: { id, from: { kind: 'card', id: 'p1-card-0' }, to: { kind: 'player', id: 'p2' } },
    });
    const full = fold(
      table,
      repeat(10_000, (i) => arrow(`arrow-${i}`)),
    );
    expect(full.arrows).toHaveLength(MAX_ARROWS);
    expect(applyTableAction(full, arrow('one more'))).toBe(full);
    expect(applyTableAction(full, arrow('arrow-0')).arrows.at(-1)?.id).toBe('arrow-0');
  });

  it(`keeps at most ${MAX_STACK_ITEMS} items on the resolution stack`, () => {
    const trigger: TableAction = { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-0', label: 'upkeep' };
    const full = fold(
      table,
      repeat(10_000, () => trigger),
    );
    expect(full.resolutionStack).toHaveLength(MAX_STACK_ITEMS);
    expect(applyTableAction(full, trigger)).toBe(full);
  });

  it.each<{ name: string; action: TableAction }>([
    {
      name: 'a token id prefix',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', idPrefix: 't'.repeat(MAX_ID_LENGTH + 1) },
    },
    { name: 'a copy id', action: { type: 'CLONE_CARD', cardId: 'p1-card-0', copyId: 'c'.repeat(MAX_ID_LENGTH + 1) } },
    {
      name: 'an arrow id',
      action: {
        type: 'ADD_ARROW',
        arrow: {
          id: 'a'.repeat(MAX_ID_LENGTH + 1),
          from: { kind: 'card', id: 'p1-card-0' },
          to: { kind: 'player', id: 'p2' },
        },
      },
    },
    {
      name: 'an artwork address',
      action: {
        type: 'SET_CARD_ARTWORK',
        cardId: 'p1-card-0',
        artworkUrl: `https://${'a'.repeat(MAX_ARTWORK_URL_LENGTH)}`,
      },
    },
    {
      name: 'a back artwork address',
      action: {
        type: 'SET_CARD_ARTWORK',
        cardId: 'p1-card-0',
        artworkUrl: null,
        backArtworkUrl: `https://${'a'.repeat(MAX_ARTWORK_URL_LENGTH)}`,
      },
    },
  ])('refuses $name longer than any client makes', ({ action }) => {
    expect(applyTableAction(table, action)).toBe(table);
  });

  it('cuts a token name to what a card can show, in the cards and in the log', () => {
    const next = applyTableAction(table, { type: 'CREATE_TOKEN', playerId: 'p1', name: `  ${'n'.repeat(1 << 20)}` });
    const name = 'n'.repeat(MAX_CARD_NAME_LENGTH);
    expect(Object.values(next.cards).at(-1)?.name).toBe(name);
    expect(next.log.at(-1)?.message).toBe(`P1 created 1 ${name} token`);
  });
});
