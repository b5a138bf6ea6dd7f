import { describe, expect, it } from 'vitest';
import { tableWith } from './fixtures';
import type { TableState, Zone } from './types';
import { zoneCards, zoneOrderBound } from './zones';

function withOrders(state: TableState, orders: Record<string, number>): TableState {
  const cards = { ...state.cards };
  for (const [id, order] of Object.entries(orders)) cards[id] = { ...cards[id], order };
  return { ...state, cards };
}

describe('zoneOrderBound', () => {
  const table = tableWith({
    p1: { library: ['L0', 'L1', 'L2'], stack: ['S0'] },
    p2: { library: ['M0'], stack: ['T0', 'T1'] },
  });
  it.each<{ zone: Zone; player: string; bound: 'min' | 'max'; expected: number }>([
    { zone: 'library', player: 'p1', bound: 'min', expected: 0 },
    { zone: 'library', player: 'p1', bound: 'max', expected: 2 },
    { zone: 'graveyard', player: 'p1', bound: 'max', expected: 0 },
    // The stack is shared: p2's items count for p1.
    { zone: 'stack', player: 'p1', bound: 'max', expected: 1 },
  ])('$bound of $player $zone is $expected', ({ zone, player, bound, expected }) => {
    expect(zoneOrderBound(table.cards, player, zone, bound)).toBe(expected);
  });
});

describe('zoneCards', () => {
  it('sorts by order with ties in insertion order, and lists the battlefield by controller', () => {
    let state = tableWith({ p1: { graveyard: ['A', 'B', 'C'], battlefield: ['D'] }, p2: { battlefield: ['E'] } });
    state = withOrders(state, { 'p1-card-0': 5, 'p1-card-1': -2, 'p1-card-2': 5 });
    expect(zoneCards(state, 'p1', 'graveyard').map((card) => card.name)).toEqual(['B', 'A', 'C']);
    state = { ...state, cards: { ...state.cards, 'p2-card-0': { ...state.cards['p2-card-0'], controllerId: 'p1' } } };
    expect(zoneCards(state, 'p1', 'battlefield').map((card) => card.name)).toEqual(['D', 'E']);
    expect(zoneCards(state, 'p2', 'battlefield')).toEqual([]);
  });
});
