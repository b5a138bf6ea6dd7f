import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { lastLog, logTexts, tableWith } from './fixtures';
import { seededShuffle } from './shuffle';
import { zoneCards } from './zones';

const library = ['L0', 'L1', 'L2', 'L3', 'L4', 'L5', 'L6', 'L7'];
const table = tableWith({ p1: { library, hand: ['H0', 'H1'], graveyard: ['G0'] }, p2: {} });
const names = (state: typeof table, zone: 'library' | 'hand' | 'graveyard') =>
  zoneCards(state, 'p1', zone).map((c) => c.name);

describe('DRAW_CARD', () => {
  it.each([
    { count: undefined, drawn: 1, log: 'P1 drew 1 card' },
    { count: 3, drawn: 3, log: 'P1 drew 3 cards' },
    { count: 20, drawn: 8, log: 'P1 drew 8 cards' },
  ])('draws $count', ({ count, drawn, log }) => {
    const next = applyTableAction(table, { type: 'DRAW_CARD', playerId: 'p1', count });
    expect(names(next, 'hand')).toEqual(['H0', 'H1', ...library.slice(0, drawn)]);
    expect(lastLog(next)).toBe(log);
  });

  it.each<unknown>([
    { type: 'DRAW_CARD', playerId: 'nobody' },
    { type: 'DRAW_CARD', playerId: 'p1', count: '2' },
    { type: 'DRAW_CARD', playerId: 'p1', count: Number.POSITIVE_INFINITY },
  ])('refuses %o', (action) => {
    expect(applyTableAction(table, action as never)).toBe(table);
  });
});

describe('SHUFFLE_LIBRARY', () => {
  it('shuffles in insertion order with the carried seed and logs', () => {
    const next = applyTableAction(table, { type: 'SHUFFLE_LIBRARY', playerId: 'p1', seed: 1765650000123 });
    expect(names(next, 'library')).toEqual(seededShuffle(library, 1765650000123));
    expect(lastLog(next)).toBe('P1 shuffled');
    expect(next.cards['p1-card-8']).toBe(table.cards['p1-card-8']);
  });
});

describe('MILL', () => {
  it.each([
    { count: 2, milled: ['L0', 'L1'], log: 'P1 milled 2' },
    { count: 10, milled: library, log: 'P1 milled 10' },
    { count: 0, milled: [], log: 'P1 milled 0' },
  ])('mills $count from the top, the first one lowest, above the graveyard', ({ count, milled, log }) => {
    const next = applyTableAction(table, { type: 'MILL', playerId: 'p1', count });
    expect(names(next, 'graveyard')).toEqual(['G0', ...milled]);
    const graveyard = zoneCards(next, 'p1', 'graveyard');
    expect(graveyard.map((card) => card.order)).toEqual(graveyard.map((_, i) => i));
    expect(graveyard.every((card) => card.revealed)).toBe(true);
    expect(lastLog(next)).toBe(log);
  });
});

describe('MULLIGAN', () => {
  it('puts the hand back, shuffles, logs and draws a new hand', () => {
    const next = applyTableAction(table, { type: 'MULLIGAN', playerId: 'p1', seed: 42, count: 6 });
    // The hand joins the library in the map's insertion order: library cards then the hand.
    const shuffled = seededShuffle([...library, 'H0', 'H1'], 42);
    expect(names(next, 'hand')).toEqual(shuffled.slice(0, 6));
    expect(names(next, 'library')).toEqual(shuffled.slice(6));
    expect(logTexts(next).slice(-2)).toEqual(['P1 took a mulligan', 'P1 drew 6 cards']);
  });

  it('draws seven without a count', () => {
    const next = applyTableAction(table, { type: 'MULLIGAN', playerId: 'p1', seed: 3 });
    expect(zoneCards(next, 'p1', 'hand')).toHaveLength(7);
  });

  it('refuses a seed that is not a number', () => {
    expect(applyTableAction(table, { type: 'MULLIGAN', playerId: 'p1', seed: '3' } as never)).toBe(table);
  });
});
