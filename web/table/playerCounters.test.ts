import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { tableWith } from './fixtures';
import type { TableState } from './types';

const table = tableWith({ p1: { library: ['Forest'] }, p2: {} }, { colors: ['G'] });
const withP1 = (fields: Partial<TableState['players']['p1']>): TableState => ({
  ...table,
  players: { ...table.players, p1: { ...table.players.p1, ...fields } },
});

describe('player counters', () => {
  it.each<{
    name: string;
    start: TableState;
    action: TableAction;
    read: (s: TableState) => unknown;
    expected: unknown;
  }>([
    {
      name: 'life may fall below 0',
      start: table,
      action: { type: 'CHANGE_LIFE', playerId: 'p1', delta: -50 },
      read: (s) => s.players.p1.life,
      expected: -10,
    },
    {
      name: 'poison stops at 0',
      start: withP1({ poison: 1 }),
      action: { type: 'CHANGE_POISON', playerId: 'p1', delta: -3 },
      read: (s) => s.players.p1.poison,
      expected: 0,
    },
    {
      name: 'poison adds',
      start: table,
      action: { type: 'CHANGE_POISON', playerId: 'p1', delta: 2 },
      read: (s) => s.players.p1.poison,
      expected: 2,
    },
    {
      name: 'commander tax stops at 0',
      start: withP1({ commanderTax: 2 }),
      action: { type: 'CHANGE_COMMANDER_TAX', playerId: 'p1', delta: -4 },
      read: (s) => s.players.p1.commanderTax,
      expected: 0,
    },
    {
      name: 'commander damage adds per source',
      start: table,
      action: { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: 'p2', delta: 7 },
      read: (s) => s.players.p1.commanderDamage,
      expected: { p2: 7 },
    },
    {
      name: 'commander damage stops at 0',
      start: table,
      action: { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: 'p2', delta: -7 },
      read: (s) => s.players.p1.commanderDamage,
      expected: { p2: 0 },
    },
    {
      name: 'commander damage adds an entry for a seat that had none',
      start: table,
      action: { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: 'p1', delta: 1 },
      read: (s) => s.players.p1.commanderDamage,
      expected: { p2: 0, p1: 1 },
    },
    {
      name: 'mana adds to a colour the pool shows',
      start: table,
      action: { type: 'CHANGE_MANA', playerId: 'p1', color: 'G', delta: 2 },
      read: (s) => s.players.p1.manaPool.G,
      expected: 2,
    },
    {
      name: 'mana stops at 0',
      start: table,
      action: { type: 'CHANGE_MANA', playerId: 'p1', color: 'C', delta: -1 },
      read: (s) => s.players.p1.manaPool.C,
      expected: 0,
    },
  ])('$name', ({ start, action, read, expected }) => {
    expect(read(applyTableAction(start, action))).toEqual(expected);
  });

  it.each<TableAction>([
    { type: 'CHANGE_LIFE', playerId: 'p9', delta: 1 },
    { type: 'CHANGE_POISON', playerId: 'constructor', delta: 1 },
    { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: 'p9', delta: 1 },
    { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: '__proto__', delta: 1 },
    { type: 'CHANGE_MANA', playerId: 'p1', color: 'R', delta: 1 },
    { type: 'CHANGE_MANA', playerId: 'p1', color: 'X' as never, delta: 1 },
  ])('changes nothing for %o', (action) => {
    expect(applyTableAction(table, action)).toBe(table);
  });
});
