import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { lastLog, tableWith } from './fixtures';
import type { TableState } from './types';

const table = tableWith({ p1: { battlefield: ['Knight'], hand: ['Bolt'] }, p2: {} });
const borrowed: TableState = {
  ...table,
  cards: {
    ...table.cards,
    'p1-card-0': { ...table.cards['p1-card-0'], controllerId: 'p2', annotation: 'Carta di P1' },
  },
};

describe('card state', () => {
  it('TOGGLE_FACE_DOWN flips and names the card both ways', () => {
    const down = applyTableAction(table, { type: 'TOGGLE_FACE_DOWN', cardId: 'p1-card-0' });
    expect(down.cards['p1-card-0'].faceDown).toBe(true);
    expect(down.log.at(-1)).toEqual({ id: 2, message: 'Knight turned face down', playerId: 'p1' });
    const up = applyTableAction(down, { type: 'TOGGLE_FACE_DOWN', cardId: 'p1-card-0' });
    expect(lastLog(up)).toBe('Knight turned face up');
  });

  it('TOGGLE_TRANSFORM flips without a log line', () => {
    const next = applyTableAction(table, { type: 'TOGGLE_TRANSFORM', cardId: 'p1-card-0' });
    expect(next.cards['p1-card-0'].transformed).toBe(true);
    expect(next.log).toBe(table.log);
  });

  it('CHANGE_CONTROLLER lends a battlefield card with the prefix and gives it back without', () => {
    const lent = applyTableAction(table, { type: 'CHANGE_CONTROLLER', cardId: 'p1-card-0', playerId: 'p2' });
    expect(lent.cards['p1-card-0']).toMatchObject({ controllerId: 'p2', annotation: 'Carta di P1' });
    expect(lent.log.at(-1)).toEqual({ id: 2, message: 'Knight is now controlled by P2', playerId: 'p1' });
    const back = applyTableAction(lent, { type: 'CHANGE_CONTROLLER', cardId: 'p1-card-0', playerId: 'p1' });
    expect(back.cards['p1-card-0']).toMatchObject({ controllerId: 'p1', annotation: '' });
  });

  it.each([
    { name: 'a card off the battlefield', cardId: 'p1-card-1', playerId: 'p2' },
    { name: 'a player not at the table', cardId: 'p1-card-0', playerId: 'p3' },
  ])('CHANGE_CONTROLLER refuses $name', ({ cardId, playerId }) => {
    expect(applyTableAction(table, { type: 'CHANGE_CONTROLLER', cardId, playerId })).toBe(table);
  });

  it('SET_ANNOTATION trims, cuts to 500 units, keeps the prefix of a borrowed card and logs', () => {
    const next = applyTableAction(borrowed, {
      type: 'SET_ANNOTATION',
      cardId: 'p1-card-0',
      annotation: '  lifelink  ',
    });
    expect(next.cards['p1-card-0'].annotation).toBe('Carta di P1 · lifelink');
    expect(lastLog(next)).toBe('Knight annotation updated');
    const own = applyTableAction(table, { type: 'SET_ANNOTATION', cardId: 'p1-card-0', annotation: 'x'.repeat(3000) });
    expect(own.cards['p1-card-0'].annotation).toBe('x'.repeat(500));
    const lentLong = applyTableAction(borrowed, {
      type: 'SET_ANNOTATION',
      cardId: 'p1-card-0',
      annotation: 'y'.repeat(3000),
    });
    expect(lentLong.cards['p1-card-0'].annotation).toBe(`Carta di P1 · ${'y'.repeat(500)}`);
  });

  it.each([
    { type: 'REVEAL_CARD' as const, revealed: true, log: 'P1 revealed Bolt' },
    { type: 'HIDE_CARD' as const, revealed: false, log: 'P1 hid Bolt' },
  ])('$type sets revealed and logs "$log"', ({ type, revealed, log }) => {
    const next = applyTableAction(table, { type, cardId: 'p1-card-1' });
    expect(next.cards['p1-card-1'].revealed).toBe(revealed);
    expect(next.log.at(-1)).toEqual({ id: 2, message: log, playerId: 'p1' });
  });
});

describe('SET_CARD_ARTWORK', () => {
  it.each([
    {
      name: 'secure addresses are kept',
      front: 'https://img.example/a.jpg',
      back: 'https://img.example/b.jpg',
      expected: ['https://img.example/a.jpg', 'https://img.example/b.jpg'],
    },
    { name: 'a plain http address clears', front: 'http://img.example/a.jpg', back: undefined, expected: [null, null] },
    {
      name: 'a script address clears',
      front: 'javascript:alert(1)',
      back: 'data:image/png;base64,AA',
      expected: [null, null],
    },
    {
      name: 'a relative or case-changed scheme clears',
      front: '//img.example/a.jpg',
      back: 'HTTPS://img.example/b.jpg',
      expected: [null, null],
    },
    { name: 'null and an absent back clear', front: null, back: undefined, expected: [null, null] },
  ])('$name', ({ front, back, expected }) => {
    const set = applyTableAction(table, {
      type: 'SET_CARD_ARTWORK',
      cardId: 'p1-card-0',
      artworkUrl: 'https://x/1',
      backArtworkUrl: 'https://x/2',
    });
    const next = applyTableAction(set, {
      type: 'SET_CARD_ARTWORK',
      cardId: 'p1-card-0',
      artworkUrl: front,
      backArtworkUrl: back,
    } as never);
    expect([next.cards['p1-card-0'].artworkUrl, next.cards['p1-card-0'].backArtworkUrl]).toEqual(expected);
    expect(next.log).toBe(table.log);
  });

  it.each([{ artworkUrl: 42 }, { artworkUrl: 'https://x', backArtworkUrl: { href: 'https://x' } }])(
    'refuses a value that is neither text nor null: %o',
    (fields) => {
      expect(applyTableAction(table, { type: 'SET_CARD_ARTWORK', cardId: 'p1-card-0', ...fields } as never)).toBe(
        table,
      );
    },
  );
});
