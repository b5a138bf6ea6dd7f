import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { tableWith } from './fixtures';
import type { TableArrow } from './types';

const table = tableWith({ p1: { battlefield: ['A', 'B'] }, p2: {} });
const arrow = (id: string, to = 'p1-card-1'): TableArrow => ({
  id,
  from: { kind: 'card', id: 'p1-card-0' },
  to: { kind: 'card', id: to },
});

describe('arrows', () => {
  it('appends arrows in drawing order; a redrawn id moves to the end', () => {
    let state = applyTableAction(table, { type: 'ADD_ARROW', arrow: arrow('a1') });
    state = applyTableAction(state, { type: 'ADD_ARROW', arrow: { ...arrow('a2'), to: { kind: 'player', id: 'p2' } } });
    state = applyTableAction(state, { type: 'ADD_ARROW', arrow: arrow('a1') });
    expect(state.arrows.map((a) => a.id)).toEqual(['a2', 'a1']);
  });

  it('keeps a clean copy of the arrow, without extra fields', () => {
    const sent = { ...arrow('a1'), extra: 'x', from: { kind: 'card' as const, id: 'p1-card-0', more: 1 } };
    const state = applyTableAction(table, { type: 'ADD_ARROW', arrow: sent });
    expect(state.arrows).toEqual([arrow('a1')]);
    expect(Object.keys(state.arrows[0].from)).toEqual(['kind', 'id']);
  });

  it.each([
    { name: 'no arrow', arrow: undefined },
    { name: 'an id that is not text', arrow: { ...arrow('x'), id: 7 } },
    { name: 'an end of an unknown kind', arrow: { ...arrow('x'), to: { kind: 'zone', id: 'p1' } } },
    { name: 'an end on a missing card', arrow: arrow('x', 'p1-card-9') },
    { name: 'an end on an inherited name', arrow: arrow('x', 'constructor') },
    { name: 'an end on a player not at the table', arrow: { ...arrow('x'), to: { kind: 'player', id: 'p9' } } },
  ])('refuses $name', ({ arrow: sent }) => {
    expect(applyTableAction(table, { type: 'ADD_ARROW', arrow: sent } as never)).toBe(table);
  });

  it('removes one arrow by id, and all with CLEAR_ARROWS', () => {
    let state = applyTableAction(table, { type: 'ADD_ARROW', arrow: arrow('a1') });
    state = applyTableAction(state, { type: 'ADD_ARROW', arrow: arrow('a2') });
    expect(applyTableAction(state, { type: 'REMOVE_ARROW', arrowId: 'a1' }).arrows.map((a) => a.id)).toEqual(['a2']);
    expect(applyTableAction(state, { type: 'REMOVE_ARROW', arrowId: 'zz' })).toBe(state);
    expect(applyTableAction(state, { type: 'CLEAR_ARROWS' }).arrows).toEqual([]);
  });
});

describe('SELECT_CARD', () => {
  it.each([
    { cardId: 'p1-card-1', selected: 'p1-card-1' },
    { cardId: null, selected: null },
  ])('selects $cardId', ({ cardId, selected }) => {
    expect(applyTableAction(table, { type: 'SELECT_CARD', cardId }).selectedCardId).toBe(selected);
  });

  it.each(['p1-card-7', '__proto__', 3, undefined])('refuses %s', (cardId) => {
    expect(applyTableAction(table, { type: 'SELECT_CARD', cardId } as never)).toBe(table);
  });
});
