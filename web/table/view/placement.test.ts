import { expect, it } from 'vitest';
import { newCard } from '../card';
import type { TableCard } from '../types';
import { battlefieldPlacements } from './placement';

const card = (id: string, order: number, extra: Partial<TableCard> = {}): TableCard => ({
  ...newCard({ id, ownerId: 'p1', name: id, manaCost: '', zone: 'battlefield', order, revealed: true }),
  ...extra,
});

it('places two attachments of a parent at 90, 90 below and right of it, held at 92 and under it', () => {
  const cards = [
    card('parent', 0, { battlefieldX: 90, battlefieldY: 90, zIndex: 2 }),
    card('a', 1, { attachedTo: 'parent' }),
    card('b', 2, { attachedTo: 'parent' }),
  ];
  const places = battlefieldPlacements(cards, true);
  expect(places.get('parent')).toEqual({ x: 90, y: 90, z: 30 });
  expect(places.get('a')).toEqual({ x: 92, y: 92, z: 29 });
  expect(places.get('b')).toEqual({ x: 92, y: 92, z: 28 });
});

it('uses the default spots for cards without a position, and 50, 50 for a parent without one', () => {
  const cards = [card('x', 0), card('y', 1), card('z', 2, { attachedTo: 'y' })];
  expect(battlefieldPlacements(cards, true).get('y')).toEqual({ x: 50, y: 50, z: 10 });
  const theirs = battlefieldPlacements(cards, false);
  expect([theirs.get('x'), theirs.get('y')]).toEqual([
    { x: 18, y: 50, z: 10 },
    { x: 36, y: 50, z: 10 },
  ]);
  expect(theirs.get('z')).toEqual({ x: 55, y: 57, z: 9 });
});

it('places a card attached to a card of another battlefield at its own position', () => {
  const places = battlefieldPlacements(
    [card('a', 0, { attachedTo: 'elsewhere', battlefieldX: 30, battlefieldY: 40 })],
    true,
  );
  expect(places.get('a')).toEqual({ x: 30, y: 40, z: 10 });
});

it.each([1e308, -1e308])('keeps the layer of a card ordered at %s within what a style can hold', (zIndex) => {
  const cards = [card('far', 0, { zIndex }), card('on', 1, { attachedTo: 'far' })];
  const places = battlefieldPlacements(cards, true);
  for (const id of ['far', 'on']) expect(Math.abs(places.get(id)!.z)).toBeLessThanOrEqual(2_000_000_000);
});
