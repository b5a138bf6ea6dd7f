import { describe, expect, it } from 'vitest';
import { drawCards } from './draw';
import { lastLog, tableWith } from './fixtures';
import { zoneCards } from './zones';

describe('drawCards', () => {
  const built = tableWith({ p1: { library: ['L0', 'L1', 'L2'], hand: ['H0'] }, p2: {} });
  // The top card has been revealed to everyone; drawn, it is hidden again.
  const table = { ...built, cards: { ...built.cards, 'p1-card-0': { ...built.cards['p1-card-0'], revealed: true } } };
  it.each([
    { count: 1, drawn: ['L0'], log: 'P1 drew 1 card' },
    { count: 2, drawn: ['L0', 'L1'], log: 'P1 drew 2 cards' },
    { count: 9, drawn: ['L0', 'L1', 'L2'], log: 'P1 drew 3 cards' },
    { count: 0, drawn: [], log: 'P1 drew 0 cards' },
    { count: -2, drawn: [], log: 'P1 drew 0 cards' },
  ])('draws $count: takes the top cards above the hand and logs the real number', ({ count, drawn, log }) => {
    const next = drawCards(table, 'p1', count);
    const hand = zoneCards(next, 'p1', 'hand');
    expect(hand.map((card) => card.name)).toEqual(['H0', ...drawn]);
    expect(hand.map((card) => card.order)).toEqual([0, ...drawn.map((_, k) => k + 1)]);
    expect(hand.every((card) => !card.revealed)).toBe(true);
    expect(lastLog(next)).toBe(log);
    expect(next.log.at(-1)?.playerId).toBe('p1');
  });
});
