import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { tableWith } from './fixtures';
import type { TableCard } from './types';

const table = tableWith({ p1: { hand: ['Bear'] }, p2: {} });
const base = table.cards['p1-card-0'];
const start = {
  ...table,
  cards: {
    'p1-card-0': {
      ...base,
      counters: 1,
      powerModifier: 2,
      toughnessModifier: -1,
      namedCounters: { charge: 2, loyalty: 3 },
    },
  },
};

describe('counters and power/toughness', () => {
  it.each<{ name: string; action: TableAction; expected: Partial<TableCard> }>([
    {
      name: 'ADD_COUNTER adds in any zone',
      action: { type: 'ADD_COUNTER', cardId: 'p1-card-0', delta: 2 },
      expected: { counters: 3 },
    },
    {
      name: 'ADD_COUNTER stops at 0',
      action: { type: 'ADD_COUNTER', cardId: 'p1-card-0', delta: -5 },
      expected: { counters: 0 },
    },
    {
      name: 'MODIFY adds to both modifiers without bounds',
      action: { type: 'MODIFY_POWER_TOUGHNESS', cardId: 'p1-card-0', power: -5, toughness: 3 },
      expected: { powerModifier: -3, toughnessModifier: 2 },
    },
    {
      name: 'SET takes the given modifiers',
      action: { type: 'SET_POWER_TOUGHNESS', cardId: 'p1-card-0', powerModifier: 4, toughnessModifier: 0 },
      expected: { powerModifier: 4, toughnessModifier: 0 },
    },
    {
      name: 'RESET clears both modifiers',
      action: { type: 'RESET_POWER_TOUGHNESS', cardId: 'p1-card-0' },
      expected: { powerModifier: 0, toughnessModifier: 0 },
    },
    {
      name: 'a named counter stores the value rounded down, keeping its place',
      action: { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: ' charge ', value: 2.7 },
      expected: { namedCounters: { charge: 2, loyalty: 3 } },
    },
    {
      name: 'a new named counter goes last',
      action: { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'age', value: 1 },
      expected: { namedCounters: { charge: 2, loyalty: 3, age: 1 } },
    },
    {
      name: 'a value of 0 removes the name',
      action: { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'charge', value: 0 },
      expected: { namedCounters: { loyalty: 3 } },
    },
    {
      name: 'a fraction below 1 removes the name instead of storing 0',
      action: { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'charge', value: 0.5 },
      expected: { namedCounters: { loyalty: 3 } },
    },
    {
      name: 'a negative value removes the name',
      action: { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'loyalty', value: -1 },
      expected: { namedCounters: { charge: 2 } },
    },
  ])('$name', ({ action, expected }) => {
    const next = applyTableAction(start, action);
    const card = next.cards['p1-card-0'];
    // Field by field with toEqual: a nested partial match would let a left-over counter pass.
    for (const [key, value] of Object.entries(expected)) expect(card[key as keyof TableCard]).toEqual(value);
    expect(next.log).toBe(start.log);
  });

  it('keeps a counter named "__proto__" as an ordinary key', () => {
    const next = applyTableAction(start, {
      type: 'SET_NAMED_COUNTER',
      cardId: 'p1-card-0',
      name: '__proto__',
      value: 4,
    });
    const counters = next.cards['p1-card-0'].namedCounters;
    expect(Object.hasOwn(counters, '__proto__')).toBe(true);
    expect(Object.getPrototypeOf(counters)).toBe(Object.prototype);
    expect(JSON.parse(JSON.stringify(counters))).toEqual(counters);
  });

  it.each<unknown>([
    { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: '   ', value: 2 },
    { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'charge', value: 'x' },
    { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'charge', value: Number.NaN },
    { type: 'ADD_COUNTER', cardId: 'p1-card-0', delta: Number.POSITIVE_INFINITY },
    { type: 'MODIFY_POWER_TOUGHNESS', cardId: 'p1-card-0', power: 1 },
    { type: 'SET_POWER_TOUGHNESS', cardId: 'p1-card-0', powerModifier: 1, toughnessModifier: null },
    { type: 'RESET_POWER_TOUGHNESS', cardId: 'hasOwnProperty' },
  ])('refuses %o', (action) => {
    expect(applyTableAction(start, action as never)).toBe(start);
  });
});
