import { describe, expect, it } from 'vitest';
import { cardPalette } from './palette';

const TABLE = [
  ['#284d78', '#72c7f2'],
  ['#4f2b65', '#cb78ee'],
  ['#315a42', '#78d29a'],
  ['#6b342c', '#ef846c'],
  ['#6b5727', '#e7c667'],
  ['#293d42', '#7ac9c4'],
];

// Entries worked out by hand from h = (h * 31 + first UTF-16 unit of each code point) mod 2^32.
describe('cardPalette', () => {
  it.each([
    { name: '', entry: 0 },
    { name: 'A', entry: 5 },
    { name: 'Forest', entry: 3 },
    // Long enough that h * 31 leaves 32 bits many times over.
    { name: 'Counsel of the Soratami, a very long name indeed', entry: 0 },
    // One code point outside the basic plane adds its high surrogate 0xD83D only (entry 1); adding
    // the whole code point would give entry 4.
    { name: '\u{1F600}', entry: 1 },
    { name: 'x\u{1F600}', entry: 1 },
  ])('"$name" takes entry $entry, the dark colour first', ({ name, entry }) => {
    expect(cardPalette(name)).toEqual(TABLE[entry]);
  });
});
