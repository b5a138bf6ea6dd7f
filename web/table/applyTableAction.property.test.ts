import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { TableAction, TableActionType } from './actions';
import { applyTableAction } from './applyTableAction';
import { cardList } from './cardIndex';
import { deepFreeze, seat } from './fixtures';
import { createTableState } from './setup';
import { PHASES, ZONES } from './types';

const deck = ['Forest', 'Swamp', 'Dark Ritual', 'Wall of Omens', "Night's Whisper", 'Bear', 'Knight', 'Island'];
const start = deepFreeze(
  createTableState(
    [
      seat('u1', deck, { commander: 'Omnath', local: true }),
      seat('bot-1', deck),
      seat('u2', deck),
      seat('u3', deck.slice(0, 4)),
    ],
    40,
    1765650000123,
  ),
);

const TYPES: TableActionType[] = [
  'QUEUE_MANUAL_TRIGGER',
  'SET_ASSISTANCE',
  'PASS_PRIORITY',
  'COUNTER_STACK_ITEM',
  'ADD_ARROW',
  'REMOVE_ARROW',
  'CLEAR_ARROWS',
  'SELECT_CARD',
  'DRAW_CARD',
  'CHANGE_LIFE',
  'CHANGE_POISON',
  'CHANGE_COMMANDER_TAX',
  'CHANGE_COMMANDER_DAMAGE',
  'CHANGE_MANA',
  'MOVE_CARD',
  'MOVE_ZONE_CARDS',
  'TAP_CARD',
  'UNTAP_CARD',
  'UNTAP_ALL',
  'ADD_COUNTER',
  'MODIFY_POWER_TOUGHNESS',
  'SET_POWER_TOUGHNESS',
  'RESET_POWER_TOUGHNESS',
  'SET_NAMED_COUNTER',
  'TOGGLE_FACE_DOWN',
  'TOGGLE_TRANSFORM',
  'CHANGE_CONTROLLER',
  'SET_CARD_ARTWORK',
  'CLONE_CARD',
  'ATTACH_CARD',
  'SET_ANNOTATION',
  'CREATE_TOKEN',
  'SHUFFLE_LIBRARY',
  'MILL',
  'MULLIGAN',
  'REVEAL_CARD',
  'HIDE_CARD',
  'ROLL_DIE',
  'FLIP_COIN',
  'CHAT_MESSAGE',
  'SET_PHASE',
  'NEXT_PHASE',
  'NEXT_TURN',
];
const FIELDS = [
  'cardId',
  'label',
  'enabled',
  'playerId',
  'itemId',
  'arrow',
  'arrowId',
  'count',
  'delta',
  'sourcePlayerId',
  'color',
  'zone',
  'placement',
  'x',
  'y',
  'zIndex',
  'manaCost',
  'from',
  'power',
  'toughness',
  'powerModifier',
  'toughnessModifier',
  'name',
  'value',
  'artworkUrl',
  'backArtworkUrl',
  'copyId',
  'targetCardId',
  'annotation',
  'counters',
  'idPrefix',
  'seed',
  'sides',
  'result',
  'text',
  'phase',
];

// Ids that exist, ids that tokens and copies will get, and ids that must name nothing.
const cardId = fc.constantFrom(
  ...Object.keys(start.cards),
  'copy-a',
  'copy-b',
  'token-t-0',
  'token-t-1',
  '__proto__',
  'constructor',
  'toString',
  '0',
  '7',
  'missing',
);
const playerId = fc.constantFrom(...start.playerOrder, 'nobody', '__proto__', 'constructor');
const zone = fc.constantFrom(...ZONES);
const smallInt = fc.integer({ min: -5, max: 25 });

/** Actions as the table's own controls send them, around the cards and seats of the table. */
const realistic: fc.Arbitrary<TableAction> = fc.oneof(
  fc.record({ type: fc.constant('MOVE_CARD' as const), cardId, zone }, { requiredKeys: ['type', 'cardId', 'zone'] }),
  fc.record({ type: fc.constant('MOVE_CARD' as const), cardId, zone: fc.constant('stack' as const) }),
  fc.record(
    {
      type: fc.constant('MOVE_CARD' as const),
      cardId,
      zone,
      placement: fc.constantFrom('top' as const, 'bottom' as const),
      x: fc.integer({ min: 0, max: 100 }),
      y: fc.integer({ min: 0, max: 100 }),
      zIndex: smallInt,
      manaCost: fc.constantFrom('{B}', '{1}{W}', '{X}'),
    },
    { requiredKeys: ['type', 'cardId', 'zone'] },
  ),
  fc.record({ type: fc.constant('PASS_PRIORITY' as const), playerId, itemId: fc.integer({ min: 1, max: 12 }) }),
  fc.record({ type: fc.constant('COUNTER_STACK_ITEM' as const), playerId, itemId: fc.integer({ min: 1, max: 12 }) }),
  fc.record({ type: fc.constant('QUEUE_MANUAL_TRIGGER' as const), cardId, label: fc.string() }),
  fc.record({ type: fc.constant('SET_ASSISTANCE' as const), enabled: fc.boolean() }),
  fc.record(
    { type: fc.constant('DRAW_CARD' as const), playerId, count: smallInt },
    { requiredKeys: ['type', 'playerId'] },
  ),
  fc.record({
    type: fc.constantFrom(
      'TAP_CARD' as const,
      'UNTAP_CARD' as const,
      'TOGGLE_FACE_DOWN' as const,
      'REVEAL_CARD' as const,
    ),
    cardId,
  }),
  fc.record({ type: fc.constant('UNTAP_ALL' as const), playerId }),
  fc.record({
    type: fc.constant('CHANGE_MANA' as const),
    playerId,
    color: fc.constantFrom('W' as const, 'B' as const, 'G' as const, 'C' as const),
    delta: smallInt,
  }),
  fc.record({
    type: fc.constant('CHANGE_COMMANDER_DAMAGE' as const),
    playerId,
    sourcePlayerId: playerId,
    delta: smallInt,
  }),
  fc.record({
    type: fc.constant('MOVE_ZONE_CARDS' as const),
    playerId,
    from: zone,
    zone,
    placement: fc.constantFrom('top' as const, 'bottom' as const),
  }),
  fc.record(
    { type: fc.constant('CLONE_CARD' as const), cardId, copyId: fc.constantFrom('copy-a', 'copy-b', '3', '__proto__') },
    { requiredKeys: ['type', 'cardId'] },
  ),
  fc.record({ type: fc.constant('ATTACH_CARD' as const), cardId, targetCardId: fc.option(cardId, { nil: null }) }),
  fc.record(
    {
      type: fc.constant('CREATE_TOKEN' as const),
      playerId,
      count: smallInt,
      idPrefix: fc.constantFrom('token-t', '1'),
    },
    { requiredKeys: ['type', 'playerId'] },
  ),
  fc.record({
    type: fc.constant('SET_NAMED_COUNTER' as const),
    cardId,
    name: fc.constantFrom('charge', '__proto__', ' '),
    value: smallInt,
  }),
  fc.record({ type: fc.constant('SET_ANNOTATION' as const), cardId, annotation: fc.string() }),
  fc.record({ type: fc.constant('CHANGE_CONTROLLER' as const), cardId, playerId }),
  fc.record({ type: fc.constantFrom('SHUFFLE_LIBRARY' as const, 'MULLIGAN' as const), playerId, seed: fc.integer() }),
  fc.record({ type: fc.constant('MILL' as const), playerId, count: smallInt }),
  fc.record({
    type: fc.constant('ADD_ARROW' as const),
    arrow: fc.record({
      id: fc.constantFrom('a1', 'a2'),
      from: fc.record({ kind: fc.constant('card' as const), id: cardId }),
      to: fc.record({ kind: fc.constantFrom('card' as const, 'player' as const), id: fc.oneof(cardId, playerId) }),
    }),
  }),
  fc.record({ type: fc.constant('SET_PHASE' as const), phase: fc.constantFrom(...PHASES, 'elsewhere') }),
  fc.constantFrom<TableAction>({ type: 'NEXT_PHASE' }, { type: 'NEXT_TURN' }, { type: 'CLEAR_ARROWS' }),
);

/** Anything a broken or hostile peer might send. */
const malformed: fc.Arbitrary<unknown> = fc.oneof(
  fc.anything(),
  fc
    .record({ type: fc.constantFrom(...TYPES) })
    .chain((head) =>
      fc
        .dictionary(fc.constantFrom(...FIELDS), fc.oneof(fc.anything(), cardId, playerId, fc.double()))
        .map((fields) => ({ ...fields, ...head })),
    ),
);

const history = fc.array(
  fc.oneof({ weight: 3, arbitrary: realistic as fc.Arbitrary<unknown> }, { weight: 1, arbitrary: malformed }),
  { maxLength: 80 },
);

describe('applyTableAction over random histories', () => {
  it('never throws, never writes to its input and keeps the insertion order of cards', () => {
    fc.assert(
      fc.property(history, (actions) => {
        let state = start;
        for (const action of actions) {
          const before = JSON.stringify(state);
          const next = applyTableAction(state, action as TableAction);
          expect(JSON.stringify(state)).toBe(before);

          // Surviving cards keep their relative order; new cards come after every old one.
          const oldKeys = Object.keys(state.cards);
          const newKeys = Object.keys(next.cards);
          const kept = new Set(newKeys);
          expect(newKeys.slice(0, oldKeys.filter((id) => kept.has(id)).length)).toEqual(
            oldKeys.filter((id) => kept.has(id)),
          );
          expect(Object.keys(JSON.parse(JSON.stringify(next)).cards)).toEqual(newKeys);
          // The cached card list of every map agrees with the map itself, object for object.
          const values = Object.values(next.cards);
          const list = cardList(next.cards);
          expect(list.length === values.length && list.every((card, i) => card === values[i])).toBe(true);
          state = deepFreeze(next);
        }
      }),
      { numRuns: 300 },
    );
  });

  it('brings two clients to the same state from the same history', () => {
    fc.assert(
      fc.property(history, (actions) => {
        const one = actions.reduce<typeof start>(
          (state, action) => applyTableAction(state, action as TableAction),
          start,
        );
        const two = actions.reduce<typeof start>(
          (state, action) => applyTableAction(state, action as TableAction),
          start,
        );
        expect(JSON.stringify(two)).toBe(JSON.stringify(one));
      }),
      { numRuns: 100 },
    );
  });
});
