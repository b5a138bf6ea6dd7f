import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { lastLog, tableWith } from './fixtures';
import type { TableState } from './types';

const built = tableWith({ p1: { battlefield: ['Bear', 'Cat'] }, p2: {} });
const table: TableState = { ...built, nextLogId: 7 };
const withP2 = tableWith({ p1: { battlefield: ['Bear', 'Cat'] }, p2: { battlefield: ['Ogre'] } });
const tokens = (state: TableState) => Object.values(state.cards).filter((card) => card.token);

describe('CREATE_TOKEN', () => {
  it('places tokens by the log counter, ids from the counter and the player, at the end of the map', () => {
    const next = applyTableAction(table, { type: 'CREATE_TOKEN', playerId: 'p1', count: 2 });
    expect(Object.keys(next.cards).slice(-2)).toEqual(['token-7-p1-0', 'token-7-p1-1']);
    expect(next.cards['token-7-p1-0']).toMatchObject({
      name: 'Soldier',
      power: 1,
      toughness: 1,
      battlefieldX: 64,
      battlefieldY: 52,
      zIndex: 7,
      order: 2,
      zone: 'battlefield',
      revealed: true,
      token: true,
      manaCost: '',
      controllerId: 'p1',
    });
    expect(next.cards['token-7-p1-1']).toMatchObject({ battlefieldX: 73, battlefieldY: 60, zIndex: 8, order: 3 });
    expect(next.log.at(-1)).toEqual({ id: 7, message: 'P1 created 2 1/1 Soldier tokens', playerId: 'p1' });
  });

  it.each<{ name: string; action: TableAction; count: number; stats: [number | null, number | null]; log: string }>([
    {
      name: 'count 50 makes 20',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', count: 50 },
      count: 20,
      stats: [1, 1],
      log: 'P1 created 20 1/1 Soldier tokens',
    },
    {
      name: 'count 0 makes 1',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', count: 0 },
      count: 1,
      stats: [1, 1],
      log: 'P1 created 1 1/1 Soldier token',
    },
    {
      name: 'count 2.9 makes 2',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', count: 2.9 },
      count: 2,
      stats: [1, 1],
      log: 'P1 created 2 1/1 Soldier tokens',
    },
    {
      name: 'a name of spaces makes Soldiers',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', name: '   ' },
      count: 1,
      stats: [1, 1],
      log: 'P1 created 1 1/1 Soldier token',
    },
    {
      name: 'Soldiers with null stats stay without them',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', power: null, toughness: null },
      count: 1,
      stats: [null, null],
      log: 'P1 created 1 Soldier token',
    },
    {
      name: 'another name has no stats by default',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', name: ' Treasure ' },
      count: 1,
      stats: [null, null],
      log: 'P1 created 1 Treasure token',
    },
    {
      name: 'one stat alone leaves the stats out of the log',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', name: 'Wurm', power: 6 },
      count: 1,
      stats: [6, null],
      log: 'P1 created 1 Wurm token',
    },
    {
      name: 'given stats show',
      action: { type: 'CREATE_TOKEN', playerId: 'p1', name: 'Zombie', power: 2, toughness: 2, count: 3 },
      count: 3,
      stats: [2, 2],
      log: 'P1 created 3 2/2 Zombie tokens',
    },
  ])('$name', ({ action, count, stats, log }) => {
    const next = applyTableAction(table, action);
    expect(tokens(next)).toHaveLength(count);
    expect([tokens(next)[0].power, tokens(next)[0].toughness]).toEqual(stats);
    expect(lastLog(next)).toBe(log);
  });

  it('takes ids from idPrefix and counters from the action, never below 0', () => {
    const next = applyTableAction(table, {
      type: 'CREATE_TOKEN',
      playerId: 'p1',
      idPrefix: 'token-abc',
      count: 2,
      counters: 3,
    });
    expect(Object.keys(next.cards).slice(-2)).toEqual(['token-abc-0', 'token-abc-1']);
    expect(next.cards['token-abc-0'].counters).toBe(3);
    const negative = applyTableAction(table, { type: 'CREATE_TOKEN', playerId: 'p1', counters: -3 });
    expect(tokens(negative)[0].counters).toBe(0);
  });

  it.each([
    { name: "another player's cards", idPrefix: 'p2-card', count: 1 },
    { name: "the player's own cards", idPrefix: 'p1-card', count: 2 },
    { name: 'an earlier copy, with its last id only', idPrefix: 'token-abc', count: 2 },
  ])('refuses an id prefix that would replace $name', ({ idPrefix, count }) => {
    // A copy took the second id the action would create.
    const earlier = applyTableAction(withP2, { type: 'CLONE_CARD', cardId: 'p1-card-1', copyId: 'token-abc-1' });
    expect(applyTableAction(earlier, { type: 'CREATE_TOKEN', playerId: 'p1', idPrefix, count })).toBe(earlier);
  });

  it.each<unknown>([
    { type: 'CREATE_TOKEN', playerId: 'p9' },
    { type: 'CREATE_TOKEN', playerId: 'p1', count: '3' },
    { type: 'CREATE_TOKEN', playerId: 'p1', name: 5 },
    { type: 'CREATE_TOKEN', playerId: 'p1', power: '2' },
    { type: 'CREATE_TOKEN', playerId: 'p1', idPrefix: 1 },
    { type: 'CREATE_TOKEN', playerId: 'p1', counters: Number.NaN },
  ])('refuses %o', (action) => {
    expect(applyTableAction(table, action as never)).toBe(table);
  });
});
