import { describe, expect, it } from 'vitest';
import { tableWith } from './fixtures';
import { payManaCost } from './payment';
import type { ManaPool, TableState } from './types';

const EMPTY: ManaPool = { W: 0, U: 0, B: 0, R: 0, G: 0, C: 0 };

function withPool(pool: Partial<ManaPool>): TableState {
  const state = tableWith({ p1: {}, p2: {} });
  return { ...state, players: { ...state.players, p1: { ...state.players.p1, manaPool: { ...EMPTY, ...pool } } } };
}

describe('payManaCost', () => {
  it.each<{ name: string; pool: Partial<ManaPool>; cost: string; left: Partial<ManaPool> }>([
    { name: 'two generic and one green from G1 C1 W2', pool: { G: 1, C: 1, W: 2 }, cost: '{2}{G}', left: { W: 1 } },
    { name: 'one red from an empty pool pays nothing', pool: {}, cost: '{R}', left: {} },
    { name: 'generic pays colourless first, then W U B R G', pool: { C: 1, U: 1, G: 3 }, cost: '{3}', left: { G: 2 } },
    { name: 'a hybrid pays with its first colour in stock', pool: { W: 0, U: 2 }, cost: '{W/U}', left: { U: 1 } },
    { name: 'a hybrid with neither colour stays unpaid', pool: { R: 1 }, cost: '{W/U}', left: { R: 1 } },
    { name: 'a digit half of a hybrid is not generic', pool: { C: 2 }, cost: '{2/W}', left: { C: 2 } },
    { name: 'multi-digit generic adds its whole value', pool: { C: 5, G: 7 }, cost: '{10}', left: { G: 2 } },
    { name: 'X pays nothing', pool: { C: 3 }, cost: '{X}{X}', left: { C: 3 } },
    { name: 'coloured symbols are paid before the generic amount', pool: { G: 1, W: 1 }, cost: '{1}{G}', left: {} },
    { name: 'an unpaid rest is dropped and nothing goes below 0', pool: { B: 1 }, cost: '{4}{B}{B}', left: {} },
  ])('$name', ({ pool, cost, left }) => {
    const next = payManaCost(withPool(pool), 'p1', cost);
    expect(next.players.p1.manaPool).toEqual({ ...EMPTY, ...left });
  });

  it.each([
    { name: 'an empty cost', playerId: 'p1', cost: '' },
    { name: 'a missing player', playerId: 'nobody', cost: '{1}' },
    { name: 'an inherited name', playerId: 'constructor', cost: '{1}' },
  ])('returns the same state for $name', ({ playerId, cost }) => {
    const state = withPool({ C: 1 });
    expect(payManaCost(state, playerId, cost)).toBe(state);
  });

  it('leaves the other player and the input untouched', () => {
    const state = withPool({ G: 1 });
    const next = payManaCost(state, 'p1', '{G}');
    expect(next.players.p2).toBe(state.players.p2);
    expect(state.players.p1.manaPool.G).toBe(1);
  });
});
