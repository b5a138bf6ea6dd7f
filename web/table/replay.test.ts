import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { seat } from './fixtures';
import { createTableState } from './setup';

// A short game folded from a fixed history. Every expected value below was worked out by hand
// from the table's rules, not recorded from a run.
const seats = [
  seat('ana', [], {
    name: 'Ana',
    local: true,
    cards: [
      { name: 'Forest', quantity: 2 },
      { name: 'Dark Ritual', quantity: 1, manaCost: '{B}' },
      { name: 'Wall of Omens', quantity: 1, manaCost: '{1}{W}' },
      { name: 'Llanowar Elves', quantity: 1, manaCost: '{G}' },
      { name: 'Swamp', quantity: 1 },
      { name: 'Plains', quantity: 1 },
      { name: 'Island', quantity: 1 },
    ],
  }),
  seat('bo', [], {
    name: 'Bo',
    cards: [
      { name: 'Mountain', quantity: 1 },
      { name: 'Lightning Bolt', quantity: 1, manaCost: '{R}' },
      { name: 'Island', quantity: 2 },
    ],
  }),
];

const history: TableAction[] = [
  { type: 'DRAW_CARD', playerId: 'ana', count: 7 },
  { type: 'DRAW_CARD', playerId: 'bo', count: 2 },
  { type: 'MOVE_CARD', cardId: 'ana-card-0', zone: 'battlefield', x: 20, y: 70 },
  { type: 'TAP_CARD', cardId: 'ana-card-0' },
  { type: 'MOVE_CARD', cardId: 'ana-card-5', zone: 'battlefield', x: 30, y: 70, zIndex: 2 },
  { type: 'TAP_CARD', cardId: 'ana-card-5' },
  { type: 'MOVE_CARD', cardId: 'ana-card-2', zone: 'stack' },
  { type: 'PASS_PRIORITY', playerId: 'ana', itemId: 1 },
  { type: 'PASS_PRIORITY', playerId: 'bo', itemId: 1 },
  { type: 'MOVE_CARD', cardId: 'ana-card-3', zone: 'stack' },
  { type: 'PASS_PRIORITY', playerId: 'ana', itemId: 2 },
  { type: 'PASS_PRIORITY', playerId: 'bo', itemId: 2 },
  { type: 'PASS_PRIORITY', playerId: 'ana', itemId: 3 },
  { type: 'PASS_PRIORITY', playerId: 'bo', itemId: 3 },
  { type: 'CREATE_TOKEN', playerId: 'ana', idPrefix: 'token-x1', count: 2, name: 'Saproling', power: 1, toughness: 1 },
  { type: 'CHANGE_LIFE', playerId: 'bo', delta: -3 },
  { type: 'MOVE_CARD', cardId: 'bo-card-1', zone: 'stack' },
  { type: 'COUNTER_STACK_ITEM', playerId: 'ana', itemId: 4 },
  { type: 'MOVE_CARD', cardId: 'token-x1-0', zone: 'graveyard' },
  {
    type: 'ADD_ARROW',
    arrow: { id: 'a1', from: { kind: 'card', id: 'ana-card-3' }, to: { kind: 'player', id: 'bo' } },
  },
  { type: 'CLONE_CARD', cardId: 'ana-card-3', copyId: 'copy-x2' },
  { type: 'NEXT_PHASE' },
  { type: 'SET_PHASE', phase: 'end' },
  { type: 'NEXT_PHASE' },
  { type: 'CHAT_MESSAGE', playerId: 'bo', text: ' gg ' },
  { type: 'ROLL_DIE', playerId: 'bo', sides: 20, result: 11 },
];

describe('replaying a fixed history', () => {
  const start = createTableState(seats, 20, 0);
  const end = history.reduce(applyTableAction, start);

  it('writes exactly these log lines', () => {
    expect(end.log.map(({ id, message, playerId }) => [id, message, playerId])).toEqual([
      [1, 'Vintage Cube duel started', null],
      [2, 'Ana drew 7 cards', 'ana'],
      [3, 'Bo drew 2 cards', 'bo'],
      [4, 'Dark Ritual moved to stack', 'ana'],
      [5, 'Dark Ritual moved to graveyard', 'ana'],
      [6, 'Dark Ritual — resolved', 'ana'],
      [7, 'Wall of Omens moved to stack', 'ana'],
      [8, 'Wall of Omens — resolved', 'ana'],
      [9, 'Ana drew 1 card', 'ana'],
      [10, 'Wall of Omens · enters — resolved', 'ana'],
      [11, 'Ana created 2 1/1 Saproling tokens', 'ana'],
      [12, 'Lightning Bolt moved to stack', 'bo'],
      [13, 'Lightning Bolt moved to graveyard', 'bo'],
      [14, 'Lightning Bolt countered', 'ana'],
      [15, 'Ana copied Wall of Omens', 'ana'],
      [16, 'Turn 2: Bo', 'bo'],
      [17, 'Bo: gg', 'bo'],
      [18, 'Bo rolled 11 on a d20', 'bo'],
    ]);
    expect(end.nextLogId).toBe(19);
  });

  it('ends with these pools, colours, life and turn', () => {
    // Swamp and Forest gave B and G; Dark Ritual added 3 B after paying 1; Wall of Omens paid its
    // generic 1 from B and left its W unpaid.
    expect(end.players.ana.manaPool).toEqual({ W: 0, U: 0, B: 2, R: 0, G: 1, C: 0 });
    expect(end.players.ana.manaColors).toEqual(['W', 'U', 'B', 'G', 'C']);
    expect(end.players.bo.manaPool).toEqual({ W: 0, U: 0, B: 0, R: 0, G: 0, C: 0 });
    expect(end.players.bo.life).toBe(17);
    expect(end).toMatchObject({
      turn: 2,
      activePlayerId: 'bo',
      phase: 'untap',
      resolutionStack: [],
      priorityPlayerId: null,
      nextResolutionId: 5,
    });
  });

  it('keeps card ids in insertion order, tokens and copies at the end', () => {
    expect(Object.keys(end.cards)).toEqual([
      'ana-card-0',
      'ana-card-1',
      'ana-card-2',
      'ana-card-3',
      'ana-card-4',
      'ana-card-5',
      'ana-card-6',
      'ana-card-7',
      'bo-card-0',
      'bo-card-1',
      'bo-card-2',
      'bo-card-3',
      'token-x1-1',
      'copy-x2',
    ]);
    expect(Object.keys(JSON.parse(JSON.stringify(end)).cards)).toEqual(Object.keys(end.cards));
  });

  it('puts every card where the rules say', () => {
    const where = (id: string) => {
      const { zone, order, battlefieldX, battlefieldY, zIndex, tapped } = end.cards[id];
      return { zone, order, battlefieldX, battlefieldY, zIndex, tapped };
    };
    expect(where('ana-card-0')).toEqual({
      zone: 'battlefield',
      order: 1,
      battlefieldX: 20,
      battlefieldY: 70,
      zIndex: 0,
      tapped: true,
    });
    expect(where('ana-card-5')).toEqual({
      zone: 'battlefield',
      order: 2,
      battlefieldX: 30,
      battlefieldY: 70,
      zIndex: 2,
      tapped: true,
    });
    expect(where('ana-card-3')).toEqual({
      zone: 'battlefield',
      order: 3,
      battlefieldX: 50,
      battlefieldY: 50,
      zIndex: 0,
      tapped: false,
    });
    expect(where('token-x1-1')).toEqual({
      zone: 'battlefield',
      order: 5,
      battlefieldX: 70,
      battlefieldY: 60,
      zIndex: 12,
      tapped: false,
    });
    expect(where('copy-x2')).toEqual({
      zone: 'battlefield',
      order: 6,
      battlefieldX: 55,
      battlefieldY: 55,
      zIndex: 1,
      tapped: false,
    });
    expect(where('ana-card-2')).toMatchObject({ zone: 'graveyard', order: 1, battlefieldX: null });
    expect(where('ana-card-7')).toMatchObject({ zone: 'hand', order: 8 });
    expect(where('bo-card-1')).toMatchObject({ zone: 'graveyard', order: 1 });
    expect(end.cards['bo-card-1'].revealed).toBe(true);
    expect(end.arrows).toEqual([
      { id: 'a1', from: { kind: 'card', id: 'ana-card-3' }, to: { kind: 'player', id: 'bo' } },
    ]);
  });

  it('reaches the same state on a second client', () => {
    const other = history.reduce(applyTableAction, createTableState(seats, 20, 0));
    expect(JSON.stringify(other)).toBe(JSON.stringify(end));
  });
});
