import { describe, expect, it } from 'vitest';
import { deckCardCount, mainDeckCount, mergeDeckEntries, stepEntry } from './deckEditing';
import { deckLimitProblem } from './deckLimits';

describe('mergeDeckEntries', () => {
  it('merges by trimmed name ignoring case into the first spelling and place', () => {
    const merged = mergeDeckEntries(
      [
        { name: 'Sol Ring', quantity: 1 },
        { name: 'Forest', quantity: 30 },
      ],
      [
        { name: '  sol ring ', quantity: 2 },
        { name: 'Island', quantity: 2.9 },
      ],
    );
    expect(merged).toEqual([
      { name: 'Sol Ring', quantity: 3 },
      { name: 'Forest', quantity: 30 },
      { name: 'Island', quantity: 2 },
    ]);
  });
  it.each([
    { name: 'blank name', entry: { name: '   ', quantity: 1 } },
    { name: 'zero quantity', entry: { name: 'Sol Ring', quantity: 0 } },
    { name: 'negative quantity', entry: { name: 'Sol Ring', quantity: -3 } },
    { name: 'quantity not a number', entry: { name: 'Sol Ring', quantity: Number.NaN } },
  ])('drops an entry with a $name', ({ entry }) => {
    expect(mergeDeckEntries([{ name: 'Forest', quantity: 1 }], [entry])).toEqual([{ name: 'Forest', quantity: 1 }]);
  });
});

describe('deck counts and steps', () => {
  const deck = { cards: Array.from({ length: 99 }, (_, i) => ({ name: `Card ${i}`, quantity: 1 })) };
  it('counts 99 single entries as a 100-card deck with 99 in the main deck', () => {
    expect(deckCardCount(deck)).toBe(100);
    expect(mainDeckCount(deck.cards)).toBe(99);
  });
  it('removes an entry that a minus brings to 0 and keeps the others', () => {
    const cards = [
      { name: 'A', quantity: 1 },
      { name: 'B', quantity: 2 },
    ];
    expect(stepEntry(cards, 0, -1)).toEqual([{ name: 'B', quantity: 2 }]);
    expect(stepEntry(cards, 1, 1)).toEqual([
      { name: 'A', quantity: 1 },
      { name: 'B', quantity: 3 },
    ]);
  });
});

describe('deckLimitProblem', () => {
  it.each([
    {
      name: '250 copies of one card and 1,000 cards in all pass',
      entries: [
        { name: 'Relentless Rats', quantity: 250 },
        { name: 'Forest', quantity: 250 },
        { name: 'Island', quantity: 250 },
        { name: 'Swamp', quantity: 250 },
      ],
      text: null,
    },
    {
      name: '251 copies of one card',
      entries: [{ name: 'Relentless Rats', quantity: 251 }],
      text: 'Relentless Rats: at most 250 copies of one card are allowed.',
    },
    {
      name: '1,001 cards',
      entries: [
        { name: 'Forest', quantity: 250 },
        { name: 'Island', quantity: 250 },
        { name: 'Swamp', quantity: 250 },
        { name: 'Plains', quantity: 250 },
        { name: 'Wastes', quantity: 1 },
      ],
      text: 'A deck may hold at most 1,000 cards; this one holds 1001.',
    },
  ])('$name', ({ entries, text }) => {
    expect(deckLimitProblem(entries)).toBe(text);
  });
});
