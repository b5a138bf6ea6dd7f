import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { tableWith } from './fixtures';
import type { TableState } from './types';

const built = tableWith({ p1: { battlefield: ['Knight', 'Squire'], hand: ['Bolt'] }, p2: {} });
const tableWithP2 = tableWith({ p1: { battlefield: ['Knight', 'Squire'] }, p2: { battlefield: ['Ogre'] } });
const table: TableState = {
  ...built,
  cards: {
    ...built.cards,
    'p1-card-0': {
      ...built.cards['p1-card-0'],
      battlefieldX: 92,
      battlefieldY: 40,
      zIndex: 3,
      tapped: true,
      rotation: 90,
      counters: 2,
      namedCounters: { charge: 1 },
      annotation: 'note',
      faceDown: true,
      attachedTo: 'p1-card-1',
      powerModifier: 1,
      transformed: true,
      artworkUrl: 'https://a',
      backArtworkUrl: null,
    },
  },
};

describe('CLONE_CARD', () => {
  it('adds a token copy at the end under "copy-<nextLogId>-<card id>" and logs for the owner', () => {
    const next = applyTableAction(table, { type: 'CLONE_CARD', cardId: 'p1-card-0' });
    expect(Object.keys(next.cards).at(-1)).toBe('copy-2-p1-card-0');
    const copy = next.cards['copy-2-p1-card-0'];
    expect(copy).toEqual({
      ...table.cards['p1-card-0'],
      id: 'copy-2-p1-card-0',
      token: true,
      tapped: false,
      faceDown: false,
      counters: 0,
      namedCounters: {},
      annotation: '',
      attachedTo: null,
      order: 2,
      battlefieldX: 94,
      battlefieldY: 45,
      rotation: 0,
      zIndex: 4,
    });
    expect(Object.keys(copy)).toEqual(Object.keys(table.cards['p1-card-0']));
    expect(next.log.at(-1)).toEqual({ id: 2, message: 'P1 copied Knight', playerId: 'p1' });
  });

  it('keeps a copy in the hand off the board, and it leaves the game when moved off the battlefield', () => {
    let next = applyTableAction(table, { type: 'CLONE_CARD', cardId: 'p1-card-2', copyId: 'copy-action-1' });
    expect(next.cards['copy-action-1']).toMatchObject({ zone: 'hand', token: true, battlefieldX: null, order: 1 });
    next = applyTableAction(next, { type: 'MOVE_CARD', cardId: 'copy-action-1', zone: 'graveyard' });
    expect(Object.hasOwn(next.cards, 'copy-action-1')).toBe(false);
  });

  it.each([
    { name: "another player's card", copyId: 'p2-card-0' },
    { name: 'an earlier copy', copyId: 'c' },
    { name: 'the card itself', copyId: 'p1-card-1' },
  ])('refuses a copy id that names $name, which stays as it was', ({ copyId }) => {
    const once = applyTableAction(tableWithP2, { type: 'CLONE_CARD', cardId: 'p1-card-0', copyId: 'c' });
    expect(applyTableAction(once, { type: 'CLONE_CARD', cardId: 'p1-card-1', copyId })).toBe(once);
  });

  it.each(['7', '0', '__proto__', '', 5])(
    'refuses the copy id %o, which could not keep its place in the map',
    (copyId) => {
      expect(applyTableAction(table, { type: 'CLONE_CARD', cardId: 'p1-card-0', copyId } as never)).toBe(table);
    },
  );
});
