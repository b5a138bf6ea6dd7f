import { describe, expect, it } from 'vitest';
import {
  basicCount,
  chosenFlags,
  deckOf,
  deckReady,
  importDeckText,
  startingDeck,
  togglePoolCard,
} from './deckBuilder';

const pool = ['Black Lotus', 'Sol Ring', 'Lightning Bolt', 'Counterspell'];

describe('the deck builder', () => {
  it('starts from a stored list the pool can supply', () => {
    const stored = JSON.stringify(['Sol Ring', 'Island', 'Black Lotus', 'Island']);
    expect(startingDeck(stored, pool, [])).toEqual({
      deck: { chosen: ['Sol Ring', 'Black Lotus'], basics: expect.objectContaining({ Island: 2, Plains: 0 }) },
      damaged: false,
    });
    expect(startingDeck(null, pool, ['Counterspell'])).toEqual({
      deck: expect.objectContaining({ chosen: ['Counterspell'] }),
      damaged: false,
    });
  });

  it.each([
    { name: 'a card the pool lacks', stored: JSON.stringify(['Ancestral Recall']) },
    { name: 'more copies than the pool holds', stored: JSON.stringify(['Sol Ring', 'Sol Ring']) },
    { name: 'an object', stored: '{"a":1}' },
    { name: 'text that is not JSON', stored: 'not json' },
    { name: 'more than 100 cards', stored: JSON.stringify(Array(101).fill('Island')) },
    { name: 'a name that is not text', stored: JSON.stringify(['Sol Ring', 7]) },
  ])('starts from the submitted deck, marked as damaged, over $name', ({ stored }) => {
    const start = startingDeck(stored, pool, ['Counterspell', 'Swamp']);
    expect(start.deck.chosen).toEqual(['Counterspell']);
    expect(start.damaged).toBe(true);
  });

  it('lists the chosen cards, then the basics in their fixed order', () => {
    expect(deckOf({ chosen: ['Sol Ring'], basics: { Forest: 1, Plains: 2, Wastes: 1 } })).toEqual([
      'Sol Ring',
      'Plains',
      'Plains',
      'Forest',
      'Wastes',
    ]);
  });

  it.each([
    ['75', 60],
    ['-3', 0],
    ['abc', 0],
    ['', 0],
    ['7.9', 7],
    ['12', 12],
  ])('a count field given %s holds %s', (entered, held) => {
    expect(basicCount(entered)).toBe(held);
  });

  it('toggles pool cards and marks only as many copies as are chosen', () => {
    const chosen = togglePoolCard([], 'Sol Ring', false);
    expect(chosen).toEqual(['Sol Ring']);
    expect(togglePoolCard(chosen, 'Sol Ring', true)).toEqual([]);
    expect(chosenFlags(['Island', 'Sol Ring', 'Sol Ring'], ['Sol Ring'])).toEqual([false, true, false]);
  });

  it('imports a text of basics and pool cards, replacing the whole main deck', () => {
    const result = importDeckText('4 Island\n1 Sol Ring', pool);
    expect(result).toEqual({
      chosen: ['Sol Ring'],
      basics: { Plains: 0, Island: 4, Swamp: 0, Mountain: 0, Forest: 0, Wastes: 0 },
    });
    expect(deckOf(result as never)).toHaveLength(5);
    expect(deckReady(5)).toBe(false);
    expect(deckReady(40)).toBe(true);
    expect(deckReady(101)).toBe(false);
  });

  it.each([
    ['1 Ancestral Recall', 'Not in your pool: Ancestral Recall'],
    ['2 Sol Ring', 'Not in your pool: Sol Ring'],
    ['101 Island', 'Maximum 100 cards.'],
    ['Sol Ring', 'Could not read deck line 1: "Sol Ring"'],
  ])('refuses the text %j with %j', (text, error) => {
    expect(importDeckText(text, pool)).toEqual({ error });
  });
});
