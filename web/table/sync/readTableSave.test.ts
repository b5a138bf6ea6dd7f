import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { ReadNote } from '../../platform/readers';
import type { TableAction } from '../actions';
import { applyTableAction } from '../applyTableAction';
import { seat } from '../fixtures';
import { cardPalette } from '../palette';
import { createTableState } from '../setup';
import type { TableState } from '../types';
import { readSavedTable } from './readTableSave';

// A saved table as JSON, damaged freely by the cases.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type SavedJson = Record<string, any>;

const deck = ['Forest', 'Bear', 'Island', 'Knight', 'Swamp', 'Dark Ritual'];
const seats = [seat('p1', deck, { local: true, commander: 'Omnath' }), seat('p2', deck, { accentColor: '#aa82ff' })];
const fresh = createTableState(seats, 20, 9);

/** A game played some way: tokens, copies, counters, arrows, the stack, artwork and notes. */
const PLAY: TableAction[] = [
  { type: 'DRAW_CARD', playerId: 'p1', count: 4 },
  { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'battlefield', x: 12.5, y: 40.25, zIndex: 3 },
  { type: 'MOVE_CARD', cardId: 'p1-card-1', zone: 'battlefield', x: 30, y: 60 },
  { type: 'TAP_CARD', cardId: 'p1-card-0' },
  { type: 'ADD_COUNTER', cardId: 'p1-card-0', delta: 2 },
  { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'charge', value: 3 },
  { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: '__proto__', value: 1 },
  { type: 'MODIFY_POWER_TOUGHNESS', cardId: 'p1-card-1', power: 1.5, toughness: -2 },
  { type: 'CREATE_TOKEN', playerId: 'p2', name: 'Goblin', count: 2, power: 1, toughness: 1, idPrefix: 'token-a' },
  { type: 'CLONE_CARD', cardId: 'p1-card-1', copyId: 'copy-b' },
  { type: 'ATTACH_CARD', cardId: 'p1-card-1', targetCardId: 'p1-card-0' },
  { type: 'CHANGE_CONTROLLER', cardId: 'token-a-0', playerId: 'p1' },
  { type: 'SET_CARD_ARTWORK', cardId: 'p1-card-0', artworkUrl: 'https://cards.example/a.jpg', backArtworkUrl: 'b' },
  { type: 'SET_CARD_ARTWORK', cardId: 'p1-card-1', artworkUrl: null },
  { type: 'SET_ANNOTATION', cardId: 'p1-card-1', annotation: 'blocks next turn' },
  { type: 'ADD_ARROW', arrow: { id: 'a1', from: { kind: 'card', id: 'p1-card-0' }, to: { kind: 'player', id: 'p2' } } },
  { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-0', label: 'Upkeep trigger' },
  { type: 'MOVE_CARD', cardId: 'p1-card-2', zone: 'stack' },
  { type: 'CHANGE_MANA', playerId: 'p1', color: 'G', delta: 2 },
  { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p2', sourcePlayerId: 'p1', delta: 5 },
  { type: 'CHANGE_LIFE', playerId: 'p2', delta: -27 },
  { type: 'CHANGE_POISON', playerId: 'p2', delta: 2 },
  { type: 'SELECT_CARD', cardId: 'p1-card-1' },
  { type: 'SET_ASSISTANCE', enabled: false },
  { type: 'NEXT_TURN' },
  { type: 'SET_PHASE', phase: 'elsewhere' },
];
const played = PLAY.reduce(applyTableAction, fresh);

/** The save as storage gives it back, changed by a test. */
const saved = (change: (json: SavedJson) => void = () => undefined) => {
  const json = JSON.parse(JSON.stringify(played));
  change(json);
  return json;
};

function read(value: unknown, against: TableState = fresh) {
  const note: ReadNote = { damaged: false };
  const state = readSavedTable(value, against, note);
  return { state, damaged: note.damaged };
}

describe('reading a saved table', () => {
  it('gives back a played game exactly, undamaged, with its cards in their order', () => {
    expect(played.resolutionStack.length).toBeGreaterThan(0);
    expect(played.cards['p1-card-0'].namedCounters).toHaveProperty('__proto__', 1);
    const { state, damaged } = read(saved());
    expect(damaged).toBe(false);
    expect(JSON.stringify(state)).toBe(JSON.stringify(played));
  });

  it('gives back whatever the reducer makes of a game, undamaged', () => {
    const ids = [...Object.keys(played.cards), 'missing'];
    const action = fc.oneof(
      fc.record({
        type: fc.constant('MOVE_CARD' as const),
        cardId: fc.constantFrom(...ids),
        zone: fc.constantFrom('battlefield' as const, 'graveyard' as const, 'stack' as const, 'hand' as const),
        x: fc.double({ min: -10, max: 110, noNaN: true }),
        y: fc.double({ min: -10, max: 110, noNaN: true }),
      }),
      fc.record({ type: fc.constant('ADD_COUNTER' as const), cardId: fc.constantFrom(...ids), delta: fc.double() }),
      fc.record({
        type: fc.constant('PASS_PRIORITY' as const),
        playerId: fc.constantFrom('p1', 'p2'),
        itemId: fc.nat(9),
      }),
      fc.record({
        type: fc.constant('CHANGE_LIFE' as const),
        playerId: fc.constantFrom('p1', 'p2'),
        delta: fc.integer(),
      }),
      fc.record({
        type: fc.constant('CREATE_TOKEN' as const),
        playerId: fc.constantFrom('p1', 'p2'),
        count: fc.nat(3),
        idPrefix: fc.constantFrom('token-x', 'token-y'),
      }),
      fc.record({
        type: fc.constant('CHAT_MESSAGE' as const),
        playerId: fc.constantFrom('p1', 'p2'),
        text: fc.string(),
      }),
      fc.constantFrom<TableAction>({ type: 'NEXT_PHASE' }, { type: 'NEXT_TURN' }, { type: 'CLEAR_ARROWS' }),
    );
    fc.assert(
      fc.property(fc.array(action as fc.Arbitrary<TableAction>, { maxLength: 60 }), (actions) => {
        const state = actions.reduce(applyTableAction, played);
        const { state: back, damaged } = read(JSON.parse(JSON.stringify(state)));
        expect(damaged).toBe(false);
        expect(JSON.stringify(back)).toBe(JSON.stringify(state));
      }),
      { numRuns: 150 },
    );
  });

  // A save from a build with one field fewer is not damage: the field takes a new table's value.
  it.each([
    { name: 'the assistance flag', field: 'assistanceEnabled', expected: true },
    { name: 'the selected card', field: 'selectedCardId', expected: null },
    { name: 'the log', field: 'log', expected: [] },
    { name: 'the arrows', field: 'arrows', expected: [] },
  ])('a save without $name reads undamaged with its default', ({ field, expected }) => {
    const { state, damaged } = read(saved((json) => delete json[field]));
    expect(damaged).toBe(false);
    expect((state as unknown as Record<string, unknown>)[field]).toEqual(expected);
  });

  it.each([
    {
      name: 'a turn written as text',
      change: (json: SavedJson) => (json.turn = '2'),
      check: (state: TableState) => expect(state.turn).toBe(1),
    },
    {
      name: 'a null log entry',
      change: (json: SavedJson) => json.log.splice(1, 0, null),
      check: (state: TableState) => expect(state.log).toEqual(played.log),
    },
    {
      name: 'a null mana pool',
      change: (json: SavedJson) => (json.players.p1.manaPool = null),
      check: (state: TableState) => expect(state.players.p1.manaPool).toEqual({ W: 0, U: 0, B: 0, R: 0, G: 0, C: 0 }),
    },
    {
      name: 'a battlefield card with a null palette',
      change: (json: SavedJson) => (json.cards['p1-card-0'].palette = null),
      check: (state: TableState) =>
        expect(state.cards['p1-card-0'].palette).toEqual(cardPalette(played.cards['p1-card-0'].name)),
    },
    {
      name: 'null named counters',
      change: (json: SavedJson) => (json.cards['p1-card-0'].namedCounters = null),
      check: (state: TableState) => expect(state.cards['p1-card-0'].namedCounters).toEqual({}),
    },
    {
      name: 'an empty arrow and one to a card that is gone',
      change: (json: SavedJson) =>
        json.arrows.push({}, { id: 'a2', from: { kind: 'card', id: 'gone' }, to: { kind: 'player', id: 'p1' } }),
      check: (state: TableState) => expect(state.arrows).toEqual(played.arrows),
    },
    {
      name: 'a stack item of nobody at the table',
      change: (json: SavedJson) => json.resolutionStack.forEach((item: SavedJson) => (item.controllerId = 'p9')),
      check: (state: TableState) => expect(state).toMatchObject({ resolutionStack: [], priorityPlayerId: null }),
    },
    {
      name: 'a card attached to a card that is gone',
      change: (json: SavedJson) => (json.cards['p1-card-1'].attachedTo = 'gone'),
      check: (state: TableState) => expect(state.cards['p1-card-1'].attachedTo).toBeNull(),
    },
    {
      name: 'a card controlled by nobody at the table',
      change: (json: SavedJson) => (json.cards['token-a-0'].controllerId = 'p9'),
      check: (state: TableState) => expect(state.cards['token-a-0'].controllerId).toBe('p2'),
    },
    {
      name: 'log and stack counters behind their entries',
      change: (json: SavedJson) => Object.assign(json, { nextLogId: 1, nextResolutionId: -4 }),
      check: (state: TableState) =>
        expect(state).toMatchObject({
          nextLogId: played.log.at(-1)!.id + 1,
          nextResolutionId: Math.max(...played.resolutionStack.map((item) => item.id)) + 1,
        }),
    },
    {
      name: 'commander damage from a stranger and a negative one',
      change: (json: SavedJson) => (json.players.p2.commanderDamage = { p1: -3, p9: 4 }),
      check: (state: TableState) => expect(state.players.p2.commanderDamage).toEqual({ p1: 0 }),
    },
    {
      name: 'a player nobody sits as',
      change: (json: SavedJson) => (json.players.p9 = { ...json.players.p2, id: 'p9' }),
      check: (state: TableState) => expect(Object.keys(state.players)).toEqual(['p1', 'p2']),
    },
    {
      name: 'an unknown active player and a selection of nothing',
      change: (json: SavedJson) => Object.assign(json, { activePlayerId: 'p9', selectedCardId: 'gone' }),
      check: (state: TableState) => expect(state).toMatchObject({ activePlayerId: 'p1', selectedCardId: null }),
    },
  ])('$name is mended and marked damaged, the rest kept', ({ change, check }) => {
    const { state, damaged } = read(saved(change));
    expect(damaged).toBe(true);
    check(state!);
    expect(state!.cards['p1-card-0'].artworkUrl).toBe('https://cards.example/a.jpg');
    expect(Object.keys(state!.cards)).toEqual(Object.keys(played.cards));
  });

  it('never throws on damage anywhere, and what it gives back reads back the same, undamaged', () => {
    const paths: (string | number)[][] = [];
    const walk = (value: unknown, path: (string | number)[]) => {
      paths.push(path);
      if (typeof value === 'object' && value !== null)
        for (const [key, item] of Object.entries(value))
          walk(item, [...path, Array.isArray(value) ? Number(key) : key]);
    };
    walk(saved(), []);
    const junk = fc.constantFrom(null, 'x', '', 7, -1, 2.5, 1e308, true, {}, [], { id: 'p1' }, ['W', 'X']);
    const damage = fc.array(fc.tuple(fc.nat(paths.length - 1), junk), { minLength: 1, maxLength: 4 });
    fc.assert(
      fc.property(damage, (changes) => {
        const json = saved((root) => {
          for (const [index, value] of changes) {
            const path = paths[index];
            if (path.length === 0) continue;
            let parent: SavedJson | undefined = root;
            for (const key of path.slice(0, -1)) parent = parent?.[key];
            if (typeof parent === 'object' && parent !== null) parent[path.at(-1)!] = structuredClone(value);
          }
        });
        const { state } = read(json);
        if (state === undefined) return;
        const again = read(JSON.parse(JSON.stringify(state)));
        expect(again.damaged).toBe(false);
        expect(JSON.stringify(again.state)).toBe(JSON.stringify(state));
      }),
      { numRuns: 400 },
    );
  });

  it.each([
    { name: 'an empty players map', change: (json: SavedJson) => (json.players = {}) },
    { name: 'an empty local player', change: (json: SavedJson) => (json.players.p1 = {}) },
    { name: 'a life that is not a number', change: (json: SavedJson) => (json.players.p2.life = null) },
    {
      name: 'an object as a card name',
      change: (json: SavedJson) => (json.cards['p1-card-0'].name = { text: 'Bear' }),
    },
    { name: 'a card in no known zone', change: (json: SavedJson) => (json.cards['p1-card-3'].zone = 'sideboard') },
    { name: 'a card under another id', change: (json: SavedJson) => (json.cards['p1-card-3'].id = 'p1-card-99') },
    {
      name: 'a card owned by nobody at the table',
      change: (json: SavedJson) => (json.cards['p2-card-0'].ownerId = 'p9'),
    },
    { name: 'a null card', change: (json: SavedJson) => (json.cards['p2-card-0'] = null) },
    { name: 'cards that are a list', change: (json: SavedJson) => (json.cards = []) },
    { name: 'seats in another order', change: (json: SavedJson) => json.playerOrder.reverse() },
    { name: 'another local seat', change: (json: SavedJson) => (json.localPlayerId = 'p2') },
  ])('$name cannot be used', ({ change }) => {
    expect(read(saved(change))).toEqual({ state: undefined, damaged: true });
  });
});
