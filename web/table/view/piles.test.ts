import { describe, expect, it } from 'vitest';
import { newCard } from '../card';
import type { TableCard, Zone } from '../types';
import { handBox, pileFace } from './piles';

const card = (id: string, zone: Zone, order: number, extra: Partial<TableCard> = {}): TableCard => ({
  ...newCard({
    id,
    ownerId: 'p2',
    name: id,
    manaCost: '',
    zone,
    order,
    revealed: zone !== 'library' && zone !== 'hand',
  }),
  ...extra,
});

describe('pile faces', () => {
  it.each([
    { name: 'hidden library top', cards: [card('a', 'library', 0)], zone: 'library' as const, kind: 'back' },
    { name: 'empty library', cards: [], zone: 'library' as const, kind: 'back' },
    { name: 'empty graveyard', cards: [], zone: 'graveyard' as const, kind: 'icon' },
    {
      name: 'face-down top of another player',
      cards: [card('a', 'exile', 0, { faceDown: true })],
      zone: 'exile' as const,
      kind: 'back',
    },
  ])('$name', ({ cards, zone, kind }) => expect(pileFace(cards, zone, 'p1').kind).toBe(kind));
  it('shows the revealed library top (lowest order) and the graveyard top (highest)', () => {
    const library = [card('top', 'library', 0, { revealed: true }), card('under', 'library', 1)];
    expect(pileFace(library, 'library', 'p1')).toEqual({ kind: 'card', card: library[0] });
    const graveyard = [card('old', 'graveyard', 0), card('new', 'graveyard', 1)];
    expect(pileFace(graveyard, 'graveyard', 'p1')).toEqual({ kind: 'card', card: graveyard[1] });
  });
});

it('counts an opponent hand of five with two revealed cards', () => {
  const hand = [0, 1, 2, 3, 4].map((i) => card(`Card ${i}`, 'hand', i, { revealed: i === 1 || i === 3 }));
  const box = handBox(hand, 'p1');
  expect(box.count).toBe(5);
  expect(box.revealed.map((c) => c.name)).toEqual(['Card 1', 'Card 3']);
  expect(box.title).toBe('5 cards · revealed: Card 1, Card 3');
  expect(handBox(hand.slice(0, 1), 'p1').title).toBe('1 cards in hand');
});
