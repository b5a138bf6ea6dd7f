import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { seat, tableWith } from './fixtures';
import { MAX_MANA_COST_LENGTH } from './limits';
import { manaSymbols, seatManaColors } from './manaColors';
import { createTableState } from './setup';
import type { TableDeckEntry, ManaColor } from './types';

describe('seatManaColors', () => {
  it.each<{ name: string; cards: TableDeckEntry[]; own?: ManaColor[]; expected: ManaColor[] }>([
    { name: 'an empty deck has C only', cards: [], expected: ['C'] },
    {
      name: 'basic lands in any case add their colour',
      cards: [
        { name: 'FOREST', quantity: 1 },
        { name: 'Snow-Covered Island', quantity: 1 },
      ],
      expected: ['U', 'G', 'C'],
    },
    { name: 'wastes add C', cards: [{ name: 'Wastes', quantity: 1 }], expected: ['C'] },
    {
      name: 'a hybrid symbol adds its first colour only',
      cards: [{ name: 'Hybrid', quantity: 1, manaCost: '{W/U}' }],
      expected: ['W', 'C'],
    },
    {
      name: 'a Phyrexian symbol adds its colour',
      cards: [{ name: 'Mite', quantity: 1, manaCost: '{G/P}' }],
      expected: ['G', 'C'],
    },
    {
      name: 'symbols beginning with a digit add nothing',
      cards: [{ name: 'Twobrid', quantity: 1, manaCost: '{2/R}{3}' }],
      expected: ['C'],
    },
    {
      name: 'a symbol with more after its letter but no slash adds nothing',
      cards: [{ name: 'Odd', quantity: 1, manaCost: '{RG}' }],
      expected: ['C'],
    },
    {
      name: "the seat's own list is kept and put in order",
      cards: [{ name: 'Bolt', quantity: 1, manaCost: '{R}' }],
      own: ['G', 'B'],
      expected: ['B', 'R', 'G', 'C'],
    },
    { name: 'a non-land entry by name adds nothing', cards: [{ name: 'Forest Bear', quantity: 1 }], expected: ['C'] },
  ])('$name', ({ cards, own, expected }) => {
    expect(seatManaColors(seat('p', [], { cards, manaColors: own }))).toEqual(expected);
  });
});

describe('manaSymbols', () => {
  // The reading the cost rules are written in: each "{" with the text up to the next "}".
  const byPattern = (cost: string) => Array.from(cost.matchAll(/\{([^}]*)\}/g), (match) => match[1]);

  it.each([
    { cost: '{2}{W/U}{G/P}', symbols: ['2', 'W/U', 'G/P'] },
    { cost: '{}{X}', symbols: ['', 'X'] },
    { cost: '{{{{', symbols: [] },
    { cost: '{a{b}c}', symbols: ['a{b'] },
    { cost: '}{1}{', symbols: ['1'] },
    { cost: '2WW', symbols: [] },
  ])('reads $cost as $symbols', ({ cost, symbols }) => {
    expect(manaSymbols(cost)).toEqual(symbols);
  });

  it('reads every text as the pattern does', () => {
    const text = fc.string({ unit: fc.constantFrom('{', '}', 'W', '/', '1', ' ') });
    fc.assert(
      fc.property(text, (cost) => {
        expect(manaSymbols(cost)).toEqual(byPattern(cost));
      }),
    );
  });

  it('reads a cost of four million braces in one pass', () => {
    // Retried from every "{", this text would take some 10^13 steps and never end in time.
    const hostile = '{'.repeat(1 << 22);
    expect(manaSymbols(hostile)).toEqual([]);
    expect(manaSymbols(`${hostile}}`)).toEqual([hostile.slice(1)]);
  });
});

describe('hostile mana costs', () => {
  it('a deck cost longer than any real card counts as none, however many copies the entry asks for', () => {
    const long = `{G}${'{'.repeat(1 << 20)}`;
    const state = createTableState([
      seat('p1', [], {
        cards: [
          { name: 'Elf', quantity: 1e12, manaCost: long },
          { name: 'Bear', quantity: 1, manaCost: '{1}{B}' },
        ],
        commanderManaCost: long,
        commander: 'Omnath',
        local: true,
      }),
      seat('p2'),
    ]);
    expect(state.players.p1.manaColors).toEqual(['B', 'C']);
    expect(state.cards['p1-commander'].manaCost).toBe('');
    expect(Object.keys(state.cards)).toHaveLength(100);
    expect(state.cards['p1-card-0'].manaCost).toBe('');
  });

  it('refuses a move whose cost is longer than any real card, and pays a real one', () => {
    const table = tableWith({ p1: { hand: ['Bear'] }, p2: {} }, { costs: { Bear: '{1}{G}' } });
    const move = (manaCost: string) =>
      applyTableAction(table, { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'battlefield', manaCost });
    expect(move('{'.repeat(MAX_MANA_COST_LENGTH + 1))).toBe(table);
    expect(move(`{1}{G}${' '.repeat(MAX_MANA_COST_LENGTH - 6)}`).cards['p1-card-0'].zone).toBe('battlefield');
  });
});
