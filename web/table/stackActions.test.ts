import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { lastLog, logTexts, tableWith } from './fixtures';
import type { TableState } from './types';

const fold = (state: TableState, actions: readonly TableAction[]) => actions.reduce(applyTableAction, state);
const top = (state: TableState) => state.resolutionStack.at(-1)!;
/** Every human passes on the current top item, in priority order. */
function passAround(state: TableState): TableState {
  const itemId = top(state).id;
  let next = state;
  while (next.resolutionStack.at(-1)?.id === itemId && next.priorityPlayerId) {
    next = applyTableAction(next, { type: 'PASS_PRIORITY', playerId: next.priorityPlayerId, itemId });
  }
  return next;
}

const duel = tableWith({
  p1: { hand: ['Dark Ritual', 'Wall of Omens', 'Grizzly Bears'], library: ['L0', 'L1'] },
  p2: { library: ['M0'] },
});
const cast = (state: TableState, cardId: string, extra: Partial<TableAction> = {}) =>
  applyTableAction(state, { type: 'MOVE_CARD', cardId, zone: 'stack', ...extra } as TableAction);

describe('priority', () => {
  const withBots = tableWith({ u1: { hand: ['Bolt'] }, 'bot-a': {}, u2: {}, 'bot-b': {} });

  it('goes round the humans only and resolves after every human passed', () => {
    let state = cast(withBots, 'u1-card-0');
    expect(state.priorityPlayerId).toBe('u1');
    state = applyTableAction(state, { type: 'PASS_PRIORITY', playerId: 'u1', itemId: 1 });
    expect(state).toMatchObject({ priorityPlayerId: 'u2', priorityPasses: 1 });
    state = applyTableAction(state, { type: 'PASS_PRIORITY', playerId: 'u2', itemId: 1 });
    expect(state).toMatchObject({ resolutionStack: [], priorityPlayerId: null, priorityPasses: 0 });
    expect(lastLog(state)).toBe('Bolt — priority passed; apply effects and move the card manually');
    expect(state.cards['u1-card-0'].zone).toBe('stack');
  });

  it.each([
    { active: 'bot-a', holder: 'u2' },
    { active: 'bot-b', holder: 'u1' },
    { active: 'u2', holder: 'u2' },
  ])('starts with the first human from the active seat $active', ({ active, holder }) => {
    expect(cast({ ...withBots, activePlayerId: active }, 'u1-card-0').priorityPlayerId).toBe(holder);
  });

  it('nobody holds priority at a table of bots only', () => {
    const bots = tableWith({ 'bot-1': { hand: ['Bolt'] }, 'bot-2': {} });
    expect(cast(bots, 'bot-1-card-0').priorityPlayerId).toBeNull();
  });

  it('restarts with the active player and 0 passes when a new item goes on top', () => {
    let state = cast(duel, 'p1-card-2');
    state = applyTableAction({ ...state, activePlayerId: 'p1' }, { type: 'PASS_PRIORITY', playerId: 'p1', itemId: 1 });
    expect(state.priorityPlayerId).toBe('p2');
    state = applyTableAction(state, { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-2', label: 'tap a creature' });
    expect(state).toMatchObject({ priorityPlayerId: 'p1', priorityPasses: 0 });
    expect(top(state)).toMatchObject({
      id: 2,
      kind: 'trigger',
      label: 'Grizzly Bears · tap a creature',
      automatic: false,
    });
  });

  it.each([
    { name: 'an item that is not on top', playerId: 'p1', itemId: 1 },
    { name: 'a player who does not hold priority', playerId: 'p2', itemId: 2 },
    { name: 'a missing item', playerId: 'p1', itemId: 9 },
  ])('ignores a pass on $name', ({ playerId, itemId }) => {
    const state = applyTableAction(cast(duel, 'p1-card-2'), {
      type: 'QUEUE_MANUAL_TRIGGER',
      cardId: 'p1-card-2',
      label: 'x',
    });
    expect(applyTableAction(state, { type: 'PASS_PRIORITY', playerId, itemId })).toBe(state);
  });

  it('ignores a second pass on the same item sent before the first was seen', () => {
    const state = cast(duel, 'p1-card-2');
    const pass: TableAction = { type: 'PASS_PRIORITY', playerId: 'p1', itemId: 1 };
    const once = applyTableAction(state, pass);
    expect(applyTableAction(once, pass)).toBe(once);
  });
});

describe('priority restarts at the active player', () => {
  // p1 is active and has passed on the top of two triggers, so p2 holds priority with one pass.
  // Relic sits in the stack zone without an item of its own.
  const table = tableWith({ p1: { hand: ['Bear'], stack: ['Relic'] }, p2: {} });
  const waiting = fold(table, [
    { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-0', label: 'first' },
    { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-0', label: 'second' },
    { type: 'PASS_PRIORITY', playerId: 'p1', itemId: 2 },
  ]);

  it.each<{ name: string; action: TableAction; items: number[] }>([
    { name: 'a push', action: { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-0', label: 'third' }, items: [1, 2, 3] },
    { name: 'a counter below the top', action: { type: 'COUNTER_STACK_ITEM', playerId: 'p2', itemId: 1 }, items: [2] },
    {
      name: 'a resolution with an item left below',
      action: { type: 'PASS_PRIORITY', playerId: 'p2', itemId: 2 },
      items: [1],
    },
    {
      name: 'a card leaving the stack zone without a spell item',
      action: { type: 'MOVE_CARD', cardId: 'p1-card-1', zone: 'graveyard' },
      items: [1, 2],
    },
  ])('after $name', ({ action, items }) => {
    expect(waiting).toMatchObject({ priorityPlayerId: 'p2', priorityPasses: 1 });
    const next = applyTableAction(waiting, action);
    expect(next.resolutionStack.map((item) => item.id)).toEqual(items);
    expect(next).toMatchObject({ priorityPlayerId: 'p1', priorityPasses: 0 });
  });
});

describe('the reviewed cards, cast from the hand and passed through', () => {
  const drew = (n: number) => `P1 drew ${n} card${n === 1 ? '' : 's'}`;
  /** A spell: its effects, then its move to the graveyard, then its resolution. */
  const spell = (name: string, ...effects: string[]) => [
    `${name} moved to stack`,
    ...effects,
    `${name} moved to graveyard`,
    `${name} — resolved`,
  ];
  /** A permanent: its spell only enters; the entering trigger draws. */
  const permanent = (name: string) => [
    `${name} moved to stack`,
    `${name} — resolved`,
    drew(1),
    `${name} · enters — resolved`,
  ];

  it.each<{ name: string; drawn: number; life: number; black: number; zone: string; log: string[] }>([
    { name: 'Baleful Strix', drawn: 1, life: 0, black: 0, zone: 'battlefield', log: permanent('Baleful Strix') },
    {
      name: "Night's Whisper",
      drawn: 2,
      life: -2,
      black: 0,
      zone: 'graveyard',
      log: spell("Night's Whisper", drew(2)),
    },
    { name: 'Treasure Cruise', drawn: 3, life: 0, black: 0, zone: 'graveyard', log: spell('Treasure Cruise', drew(3)) },
    { name: 'Dark Ritual', drawn: 0, life: 0, black: 3, zone: 'graveyard', log: spell('Dark Ritual') },
    { name: 'Divination', drawn: 2, life: 0, black: 0, zone: 'graveyard', log: spell('Divination', drew(2)) },
    {
      name: 'Counsel of the Soratami',
      drawn: 2,
      life: 0,
      black: 0,
      zone: 'graveyard',
      log: spell('Counsel of the Soratami', drew(2)),
    },
    { name: 'Harmonize', drawn: 3, life: 0, black: 0, zone: 'graveyard', log: spell('Harmonize', drew(3)) },
    { name: 'Concentrate', drawn: 3, life: 0, black: 0, zone: 'graveyard', log: spell('Concentrate', drew(3)) },
    { name: 'Revitalize', drawn: 1, life: 3, black: 0, zone: 'graveyard', log: spell('Revitalize', drew(1)) },
    { name: 'Elvish Visionary', drawn: 1, life: 0, black: 0, zone: 'battlefield', log: permanent('Elvish Visionary') },
    { name: 'Wall of Omens', drawn: 1, life: 0, black: 0, zone: 'battlefield', log: permanent('Wall of Omens') },
    { name: 'Wall of Blossoms', drawn: 1, life: 0, black: 0, zone: 'battlefield', log: permanent('Wall of Blossoms') },
    {
      name: 'Spirited Companion',
      drawn: 1,
      life: 0,
      black: 0,
      zone: 'battlefield',
      log: permanent('Spirited Companion'),
    },
    {
      name: 'Inspiring Overseer',
      drawn: 1,
      life: 1,
      black: 0,
      zone: 'battlefield',
      log: permanent('Inspiring Overseer'),
    },
  ])('$name', ({ name, drawn, life, black, zone, log }) => {
    const start = tableWith({ p1: { hand: [name], library: ['L0', 'L1', 'L2', 'L3', 'L4'] }, p2: {} });
    let state = cast(start, 'p1-card-0');
    for (let round = 0; round < 3 && state.resolutionStack.length > 0; round += 1) state = passAround(state);
    expect(state.resolutionStack).toEqual([]);
    expect(logTexts(state).slice(1)).toEqual(log);
    expect(state.cards['p1-card-0'].zone).toBe(zone);
    expect(Object.values(state.cards).filter((card) => card.zone === 'hand')).toHaveLength(drawn);
    expect(state.players.p1.life - start.players.p1.life).toBe(life);
    expect(state.players.p1.manaPool.B).toBe(black);
  });
});

describe('reviewed cards', () => {
  it('Dark Ritual adds B B B, appending B to the colours, then goes to the graveyard', () => {
    const noBlack = {
      ...duel,
      players: { ...duel.players, p1: { ...duel.players.p1, manaColors: ['G' as const, 'C' as const] } },
    };
    let state = cast(noBlack, 'p1-card-0');
    expect(state.resolutionStack).toEqual([
      {
        id: 1,
        sourceId: 'p1-card-0',
        cardName: 'Dark Ritual',
        controllerId: 'p1',
        kind: 'spell',
        automatic: true,
        label: 'Dark Ritual',
      },
    ]);
    state = passAround(state);
    expect(state.players.p1.manaColors).toEqual(['G', 'C', 'B']);
    expect(state.players.p1.manaPool.B).toBe(3);
    expect(state.cards['p1-card-0'].zone).toBe('graveyard');
    expect(logTexts(state).slice(-2)).toEqual(['Dark Ritual moved to graveyard', 'Dark Ritual — resolved']);
    expect(state).toMatchObject({ resolutionStack: [], priorityPlayerId: null });
  });

  it('Wall of Omens resolves in two steps: the spell enters, the entering trigger draws', () => {
    let state = passAround(cast(duel, 'p1-card-1'));
    expect(state.cards['p1-card-1']).toMatchObject({ zone: 'battlefield', battlefieldX: 50, battlefieldY: 50 });
    expect(state.resolutionStack).toEqual([
      {
        id: 2,
        sourceId: 'p1-card-1',
        cardName: 'Wall of Omens',
        controllerId: 'p1',
        kind: 'trigger',
        automatic: true,
        label: 'Wall of Omens · enters',
      },
    ]);
    expect(state.priorityPlayerId).toBe('p1');
    expect(lastLog(state)).toBe('Wall of Omens — resolved');
    state = passAround(state);
    expect(logTexts(state).slice(-2)).toEqual(['P1 drew 1 card', 'Wall of Omens · enters — resolved']);
    expect(state.cards['p1-card-3'].zone).toBe('hand');
    expect(state.resolutionStack).toEqual([]);
  });

  it('a reviewed permanent put face down onto the battlefield gets no entering trigger', () => {
    const faceDown = { ...duel, cards: { ...duel.cards, 'p1-card-1': { ...duel.cards['p1-card-1'], faceDown: true } } };
    const state = applyTableAction(faceDown, { type: 'MOVE_CARD', cardId: 'p1-card-1', zone: 'battlefield' });
    expect(state.resolutionStack).toEqual([]);
    const faceUp = applyTableAction(duel, { type: 'MOVE_CARD', cardId: 'p1-card-1', zone: 'battlefield' });
    expect(faceUp.resolutionStack).toHaveLength(1);
  });

  it('an unreviewed card only tracks order: its item is manual and its card stays on the stack', () => {
    const state = passAround(cast(duel, 'p1-card-2'));
    expect(state.cards['p1-card-2'].zone).toBe('stack');
    expect(lastLog(state)).toBe('Grizzly Bears — priority passed; apply effects and move the card manually');
  });
});

describe('SET_ASSISTANCE', () => {
  it('switching off then on leaves a waiting item manual', () => {
    let state = cast(duel, 'p1-card-0');
    state = fold(state, [
      { type: 'SET_ASSISTANCE', enabled: false },
      { type: 'SET_ASSISTANCE', enabled: true },
    ]);
    expect(state.assistanceEnabled).toBe(true);
    expect(top(state).automatic).toBe(false);
    state = passAround(state);
    expect(lastLog(state)).toBe('Dark Ritual — priority passed; apply effects and move the card manually');
    expect(state.players.p1.manaPool.B).toBe(0);
    expect(state.cards['p1-card-0'].zone).toBe('stack');
  });

  it('with assistance off, new spells are manual and permanents push no trigger', () => {
    const off = applyTableAction(duel, { type: 'SET_ASSISTANCE', enabled: false });
    expect(top(cast(off, 'p1-card-0')).automatic).toBe(false);
    expect(
      applyTableAction(off, { type: 'MOVE_CARD', cardId: 'p1-card-1', zone: 'battlefield' }).resolutionStack,
    ).toEqual([]);
  });

  it('refuses a flag that is not a boolean', () => {
    expect(applyTableAction(duel, { type: 'SET_ASSISTANCE', enabled: 'false' } as never)).toBe(duel);
  });
});

describe('COUNTER_STACK_ITEM and leaving the stack', () => {
  it('countering a spell moves its card to the graveyard and logs the move and the counter', () => {
    let state = cast(duel, 'p1-card-0');
    state = applyTableAction(state, { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-2', label: 'upkeep' });
    state = applyTableAction(state, { type: 'COUNTER_STACK_ITEM', playerId: 'p2', itemId: 1 });
    expect(state.resolutionStack.map((item) => item.id)).toEqual([2]);
    expect(state.cards['p1-card-0'].zone).toBe('graveyard');
    expect(logTexts(state).slice(-2)).toEqual(['Dark Ritual moved to graveyard', 'Dark Ritual countered']);
    expect(state.log.at(-1)?.playerId).toBe('p2');
    expect(state).toMatchObject({ priorityPlayerId: 'p1', priorityPasses: 0 });
  });

  it('countering a trigger only removes the item', () => {
    let state = applyTableAction(duel, { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-2', label: 'upkeep' });
    state = applyTableAction(state, { type: 'COUNTER_STACK_ITEM', playerId: 'p1', itemId: 1 });
    expect(state.resolutionStack).toEqual([]);
    expect(state.cards['p1-card-2'].zone).toBe('hand');
    expect(logTexts(state).slice(-1)).toEqual(['Grizzly Bears · upkeep countered']);
  });

  it.each([
    { playerId: 'p9', itemId: 1 },
    { playerId: 'p1', itemId: 5 },
  ])('refuses a counter by $playerId of item $itemId', ({ playerId, itemId }) => {
    const state = cast(duel, 'p1-card-0');
    expect(applyTableAction(state, { type: 'COUNTER_STACK_ITEM', playerId, itemId })).toBe(state);
  });

  it("moving a spell's card off the stack by hand removes its item without resolving it", () => {
    let state = cast(duel, 'p1-card-0');
    state = applyTableAction(state, { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'hand' });
    expect(state).toMatchObject({ resolutionStack: [], priorityPlayerId: null });
    expect(state.players.p1.manaPool.B).toBe(0);
  });
});

describe('QUEUE_MANUAL_TRIGGER', () => {
  it('cuts a label of 200 characters to 160 after trimming', () => {
    const state = applyTableAction(duel, {
      type: 'QUEUE_MANUAL_TRIGGER',
      cardId: 'p1-card-2',
      label: `  ${'x'.repeat(200)}`,
    });
    expect(top(state).label).toBe(`Grizzly Bears · ${'x'.repeat(160)}`);
    expect(state.log).toBe(duel.log);
  });

  it.each([
    { cardId: 'p1-card-2', label: '   ' },
    { cardId: 'p1-card-2', label: 5 },
    { cardId: 'missing', label: 'x' },
  ])('refuses %o', (fields) => {
    expect(applyTableAction(duel, { type: 'QUEUE_MANUAL_TRIGGER', ...fields } as never)).toBe(duel);
  });
});
