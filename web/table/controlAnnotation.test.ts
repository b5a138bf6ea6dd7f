import { describe, expect, it } from 'vitest';
import { controlAnnotation } from './controlAnnotation';

describe('controlAnnotation', () => {
  it.each([
    { name: 'a borrowed card gets the prefix', note: 'Flying', controlled: true, expected: 'Carta di Ana · Flying' },
    {
      name: 'a borrowed card without a note gets the bare prefix',
      note: '',
      controlled: true,
      expected: 'Carta di Ana',
    },
    {
      name: 'the prefix never appears twice',
      note: 'Carta di Ana · Flying',
      controlled: true,
      expected: 'Carta di Ana · Flying',
    },
    { name: 'the bare prefix stays bare', note: 'Carta di Ana', controlled: true, expected: 'Carta di Ana' },
    {
      name: 'control returning strips the prefix',
      note: 'Carta di Ana · Flying',
      controlled: false,
      expected: 'Flying',
    },
    { name: 'control returning empties a bare prefix', note: 'Carta di Ana', controlled: false, expected: '' },
    {
      name: "another owner's prefix is just text",
      note: 'Carta di Bo · x',
      controlled: false,
      expected: 'Carta di Bo · x',
    },
    {
      name: 'a prefix without the separator is just text',
      note: 'Carta di Ana: x',
      controlled: false,
      expected: 'Carta di Ana: x',
    },
  ])('$name', ({ note, controlled, expected }) => {
    expect(controlAnnotation(note, 'Ana', controlled)).toBe(expected);
  });
});
