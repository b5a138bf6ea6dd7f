import { describe, expect, it } from 'vitest';
import { newCard } from './card';
import { cardList, removeCards, replaceCards } from './cardIndex';
import type { CardMap, TableCard } from './types';

const card = (id: string, order = 0): TableCard =>
  newCard({ id, ownerId: 'p1', name: id, manaCost: '', zone: 'library', order, revealed: false });
const start: CardMap = { a: card('a'), b: card('b'), c: card('c') };

describe('card maps', () => {
  it('replaces in place, appends new ids and keeps untouched objects', () => {
    const next = replaceCards(start, [card('b', 5), card('d')]);
    expect(Object.keys(next)).toEqual(['a', 'b', 'c', 'd']);
    expect(next.a).toBe(start.a);
    expect(next.b.order).toBe(5);
    expect(start.b.order).toBe(0);
    expect(cardList(next)).toEqual(Object.values(next));
  });

  it('keeps its list right through a chain of changes', () => {
    let cards = replaceCards(start, [card('x')]);
    cards = removeCards(cards, new Set(['a']));
    cards = replaceCards(cards, [card('y'), card('c', 9)]);
    cards = removeCards(cards, new Set(['x', 'missing']));
    expect(Object.keys(cards)).toEqual(['b', 'c', 'y']);
    expect(cardList(cards)).toEqual(Object.values(cards));
  });

  it('returns the same map when nothing changes', () => {
    expect(replaceCards(start, [])).toBe(start);
    expect(removeCards(start, new Set(['zz']))).toBe(start);
  });

  it('reads a map from storage, an own "__proto__" key included, without touching prototypes', () => {
    const stored = JSON.parse('{"__proto__": {"id": "__proto__"}, "a": {"id": "a"}}') as CardMap;
    const next = replaceCards(stored, [card('b')]);
    expect(Object.keys(next)).toEqual(['__proto__', 'a', 'b']);
    expect(Object.getPrototypeOf(next)).toBe(Object.prototype);
    expect(cardList(next).map((c) => c.id)).toEqual(['__proto__', 'a', 'b']);
  });
});
