import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { lastLog, tableWith } from './fixtures';
import type { TableState } from './types';

describe('MOVE_ZONE_CARDS', () => {
  const table = tableWith({
    p1: { library: ['L0', 'L1'], graveyard: ['G0', 'G1', 'G2'], battlefield: ['Tok', 'Knight'] },
    p2: {},
  });

  it('puts a graveyard on top of the library in its order, the first card on top', () => {
    const next = applyTableAction(table, {
      type: 'MOVE_ZONE_CARDS',
      playerId: 'p1',
      from: 'graveyard',
      zone: 'library',
      placement: 'top',
    });
    expect(['p1-card-2', 'p1-card-3', 'p1-card-4'].map((id) => next.cards[id].order)).toEqual([-3, -2, -1]);
    expect(next.cards['p1-card-2']).toMatchObject({ zone: 'library', revealed: false });
    expect(lastLog(next)).toBe('P1 moved 3 cards from graveyard to library');
  });

  it('puts them under the library otherwise', () => {
    const next = applyTableAction(table, {
      type: 'MOVE_ZONE_CARDS',
      playerId: 'p1',
      from: 'graveyard',
      zone: 'library',
    });
    expect(['p1-card-2', 'p1-card-3', 'p1-card-4'].map((id) => next.cards[id].order)).toEqual([2, 3, 4]);
  });

  it('resets battlefield state, removes tokens with their arrows and says "cards" for one card too', () => {
    let start: TableState = {
      ...table,
      arrows: [{ id: 'a', from: { kind: 'card', id: 'p1-card-5' }, to: { kind: 'card', id: 'p1-card-6' } }],
    };
    start = {
      ...start,
      cards: {
        ...start.cards,
        'p1-card-5': { ...start.cards['p1-card-5'], token: true },
        'p1-card-6': {
          ...start.cards['p1-card-6'],
          tapped: true,
          rotation: 90,
          battlefieldX: 3,
          annotation: 'Carta di P1 · x',
        },
      },
    };
    const next = applyTableAction(start, {
      type: 'MOVE_ZONE_CARDS',
      playerId: 'p1',
      from: 'battlefield',
      zone: 'exile',
    });
    expect(Object.hasOwn(next.cards, 'p1-card-5')).toBe(false);
    expect(next.arrows).toEqual([]);
    expect(next.cards['p1-card-6']).toMatchObject({
      zone: 'exile',
      tapped: false,
      rotation: 0,
      battlefieldX: null,
      annotation: 'x',
      revealed: true,
      order: 2,
    });
    expect(lastLog(next)).toBe('P1 moved 2 cards from battlefield to exile');
    const one = applyTableAction(table, { type: 'MOVE_ZONE_CARDS', playerId: 'p1', from: 'library', zone: 'exile' });
    expect(lastLog(one)).toBe('P1 moved 2 cards from library to exile');
  });

  it.each([
    { name: 'an empty zone', from: 'hand', zone: 'exile' },
    { name: 'the same zone', from: 'graveyard', zone: 'graveyard' },
    { name: 'an unknown zone', from: 'graveyard', zone: 'sideboard' },
  ])('changes nothing for $name', ({ from, zone }) => {
    expect(applyTableAction(table, { type: 'MOVE_ZONE_CARDS', playerId: 'p1', from, zone } as never)).toBe(table);
  });
});
