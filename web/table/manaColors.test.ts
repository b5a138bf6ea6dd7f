import { describe, expect, it } from 'vitest';
import { seat } from './fixtures';
import { seatManaColors } from './manaColors';
import type { TableDeckEntry, ManaColor } from './types';

describe('seatManaColors', () => {
  it.each<{ name: string; cards: TableDeckEntry[]; own?: ManaColor[]; expected: ManaColor[] }>([
    { name: 'an empty deck has C only', cards: [], expected: ['C'] },
    { name: 'basic lands in any case add their colour', cards: [{ name: 'FOREST', quantity: 1 }, { name: 'Snow-Covered Island', quantity: 1 }], expected: ['U', 'G', 'C'] },
    { name: 'wastes add C', cards: [{ name: 'Wastes', quantity: 1 }], expected: ['C'] },
    { name: 'a hybrid symbol adds its first colour only', cards: [{ name: 'Hybrid', quantity: 1, manaCost: '{W/U}' }], expected: ['W', 'C'] },
    { name: 'a Phyrexian symbol adds its colour', cards: [{ name: 'Mite', quantity: 1, manaCost: '{G/P}' }], expected: ['G', 'C'] },
    { name: 'symbols beginning with a digit add nothing', cards: [{ name: 'Twobrid', quantity: 1, manaCost: '{2/R}{3}' }], expected: ['C'] },
    { name: 'a symbol with more after its letter but no slash adds nothing', cards: [{ name: 'Odd', quantity: 1, manaCost: '{RG}' }], expected: ['C'] },
    { name: 'the seat\'s own list is kept and put in order', cards: [{ name: 'Bolt', quantity: 1, manaCost: '{R}' }], own: ['G', 'B'], expected: ['B', 'R', 'G', 'C'] },
    { name: 'a non-land entry by name adds nothing', cards: [{ name: 'Forest Bear', quantity: 1 }], expected: ['C'] },
  ])('$name', ({ cards, own, expected }) => {
    expect(seatManaColors(seat('p', [], { cards, manaColors: own }))).toEqual(expected);
  });
});
