import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { deepFreeze, tableWith } from './fixtures';
import type { TableState } from './types';

// Actions arrive from other players: a missing field, a field of another type, a number that is
// not finite or an id that names no own entry must leave the very same state object.

const base = tableWith({
  p1: {
    hand: ['Dark Ritual', 'Bear'],
    battlefield: ['Knight', 'Aura', 'Forest'],
    library: ['L0', 'L1'],
    graveyard: ['G0'],
  },
  p2: { library: ['M0'] },
});
const calm: TableState = deepFreeze({
  ...base,
  arrows: [{ id: 'a1', from: { kind: 'card', id: 'p1-card-2' }, to: { kind: 'player', id: 'p2' } }],
  cards: { ...base.cards, 'p1-card-2': { ...base.cards['p1-card-2'], namedCounters: { charge: 1 } } },
});
const busy = deepFreeze(applyTableAction(calm, { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'stack' }));

interface Template {
  action: TableAction;
  state?: TableState;
  /** Fields whose absence is part of the action's own rules. */
  optional?: string[];
}

const templates: Template[] = [
  { action: { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-2', label: 'attack trigger' } },
  { action: { type: 'SET_ASSISTANCE', enabled: false } },
  { action: { type: 'PASS_PRIORITY', playerId: 'p1', itemId: 1 }, state: busy },
  { action: { type: 'COUNTER_STACK_ITEM', playerId: 'p2', itemId: 1 }, state: busy },
  {
    action: {
      type: 'ADD_ARROW',
      arrow: { id: 'a2', from: { kind: 'card', id: 'p1-card-2' }, to: { kind: 'card', id: 'p1-card-3' } },
    },
  },
  { action: { type: 'REMOVE_ARROW', arrowId: 'a1' } },
  { action: { type: 'SELECT_CARD', cardId: 'p1-card-2' } },
  { action: { type: 'DRAW_CARD', playerId: 'p1', count: 1 }, optional: ['count'] },
  { action: { type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 } },
  { action: { type: 'CHANGE_POISON', playerId: 'p1', delta: 1 } },
  { action: { type: 'CHANGE_COMMANDER_TAX', playerId: 'p1', delta: 2 } },
  { action: { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: 'p2', delta: 3 } },
  { action: { type: 'CHANGE_MANA', playerId: 'p1', color: 'G', delta: 1 } },
  {
    action: {
      type: 'MOVE_CARD',
      cardId: 'p1-card-1',
      zone: 'battlefield',
      placement: 'top',
      x: 10,
      y: 10,
      zIndex: 1,
      manaCost: '{G}',
    },
    optional: ['placement', 'x', 'y', 'zIndex', 'manaCost'],
  },
  {
    action: { type: 'MOVE_ZONE_CARDS', playerId: 'p1', from: 'graveyard', zone: 'exile', placement: 'top' },
    optional: ['placement'],
  },
  { action: { type: 'TAP_CARD', cardId: 'p1-card-2' } },
  {
    action: { type: 'UNTAP_CARD', cardId: 'p1-card-2' },
    state: deepFreeze(applyTableAction(calm, { type: 'TAP_CARD', cardId: 'p1-card-2' })),
  },
  {
    action: { type: 'UNTAP_ALL', playerId: 'p1' },
    state: deepFreeze(applyTableAction(calm, { type: 'TAP_CARD', cardId: 'p1-card-2' })),
  },
  { action: { type: 'ADD_COUNTER', cardId: 'p1-card-2', delta: 1 } },
  { action: { type: 'MODIFY_POWER_TOUGHNESS', cardId: 'p1-card-2', power: 1, toughness: 1 } },
  { action: { type: 'SET_POWER_TOUGHNESS', cardId: 'p1-card-2', powerModifier: 2, toughnessModifier: 2 } },
  { action: { type: 'RESET_POWER_TOUGHNESS', cardId: 'p1-card-2' } },
  { action: { type: 'SET_NAMED_COUNTER', cardId: 'p1-card-2', name: 'charge', value: 3 } },
  { action: { type: 'TOGGLE_FACE_DOWN', cardId: 'p1-card-2' } },
  { action: { type: 'TOGGLE_TRANSFORM', cardId: 'p1-card-2' } },
  { action: { type: 'CHANGE_CONTROLLER', cardId: 'p1-card-2', playerId: 'p2' } },
  {
    action: { type: 'SET_CARD_ARTWORK', cardId: 'p1-card-2', artworkUrl: 'https://a', backArtworkUrl: 'https://b' },
    optional: ['artworkUrl', 'backArtworkUrl'],
  },
  { action: { type: 'CLONE_CARD', cardId: 'p1-card-2', copyId: 'copy-1' }, optional: ['copyId'] },
  { action: { type: 'ATTACH_CARD', cardId: 'p1-card-3', targetCardId: 'p1-card-2' } },
  { action: { type: 'SET_ANNOTATION', cardId: 'p1-card-2', annotation: 'note' } },
  {
    action: {
      type: 'CREATE_TOKEN',
      playerId: 'p1',
      name: 'Goblin',
      count: 2,
      power: 1,
      toughness: 1,
      counters: 1,
      idPrefix: 'token-z',
    },
    optional: ['name', 'count', 'power', 'toughness', 'counters', 'idPrefix'],
  },
  { action: { type: 'SHUFFLE_LIBRARY', playerId: 'p1', seed: 5 } },
  { action: { type: 'MILL', playerId: 'p1', count: 1 } },
  { action: { type: 'MULLIGAN', playerId: 'p1', seed: 5, count: 6 }, optional: ['count'] },
  { action: { type: 'REVEAL_CARD', cardId: 'p1-card-0' } },
  { action: { type: 'HIDE_CARD', cardId: 'p1-card-2' } },
  { action: { type: 'ROLL_DIE', playerId: 'p1', sides: 6, result: 4 } },
  { action: { type: 'FLIP_COIN', playerId: 'p1', result: 'heads' } },
  { action: { type: 'CHAT_MESSAGE', playerId: 'p1', text: 'hi' } },
  { action: { type: 'SET_PHASE', phase: 'draw' } },
];

const ID_FIELDS = new Set(['cardId', 'playerId', 'sourcePlayerId', 'targetCardId']);

/** Every way a peer's action can be malformed, one variant per field. */
function malformed({ action, optional = [] }: Template): [string, unknown][] {
  const variants: [string, unknown][] = [];
  for (const [key, value] of Object.entries(action)) {
    if (key === 'type') continue;
    const without: Record<string, unknown> = { ...action };
    delete without[key];
    if (!optional.includes(key)) variants.push([`without ${key}`, without]);
    const wrong: unknown[] =
      typeof value === 'number'
        ? ['3', Number.NaN, Number.POSITIVE_INFINITY, -Infinity]
        : typeof value === 'boolean'
          ? ['true', 0]
          : typeof value === 'string'
            ? [42, {}, ['x']]
            : ['x', 1];
    for (const bad of wrong) variants.push([`${key} = ${String(bad)}`, { ...action, [key]: bad }]);
    if (ID_FIELDS.has(key)) {
      for (const id of ['__proto__', 'constructor', 'hasOwnProperty', '0', '12'])
        variants.push([`${key} = "${id}"`, { ...action, [key]: id }]);
    }
  }
  return variants;
}

describe('applyTableAction with malformed actions', () => {
  it('has a template for every action type that takes fields', () => {
    expect(new Set(templates.map((t) => t.action.type)).size).toBe(templates.length);
    expect(templates).toHaveLength(40);
  });

  describe.each(templates.map((template) => [template.action.type, template] as const))('%s', (_type, template) => {
    const state = template.state ?? calm;
    it('applies as sent', () => {
      expect(applyTableAction(state, template.action)).not.toBe(state);
    });
    it.each(malformed(template))('refuses %s', (_name, action) => {
      expect(applyTableAction(state, action as TableAction)).toBe(state);
    });
  });

  it.each<[string, unknown]>([
    ['null', null],
    ['a string', 'NEXT_TURN'],
    ['an array', ['NEXT_TURN']],
    ['a number', 7],
    ['no type', {}],
    ['an unknown type', { type: 'DELETE_EVERYTHING' }],
    ['a lower-case type', { type: 'next_turn' }],
    ['an inherited type name', { type: 'toString' }],
    ['a type on the prototype only', Object.create({ type: 'NEXT_TURN' })],
    [
      'fields on the prototype only',
      Object.assign(Object.create({ playerId: 'p1', delta: 5 }), { type: 'CHANGE_LIFE' }),
    ],
  ])('ignores %s', (_name, action) => {
    expect(applyTableAction(calm, action as TableAction)).toBe(calm);
  });
});

describe('sums that overflow', () => {
  // Two finite deltas can still reach Infinity, which JSON would store as null.
  it.each<[TableAction, TableAction]>([
    [
      { type: 'CHANGE_LIFE', playerId: 'p1', delta: 1e308 },
      { type: 'CHANGE_LIFE', playerId: 'p1', delta: 1e308 },
    ],
    [
      { type: 'CHANGE_POISON', playerId: 'p1', delta: 1e308 },
      { type: 'CHANGE_POISON', playerId: 'p1', delta: 1e308 },
    ],
    [
      { type: 'CHANGE_COMMANDER_TAX', playerId: 'p1', delta: 1e308 },
      { type: 'CHANGE_COMMANDER_TAX', playerId: 'p1', delta: 1e308 },
    ],
    [
      { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: 'p2', delta: 1e308 },
      { type: 'CHANGE_COMMANDER_DAMAGE', playerId: 'p1', sourcePlayerId: 'p2', delta: 1e308 },
    ],
    [
      { type: 'CHANGE_MANA', playerId: 'p1', color: 'G', delta: 1e308 },
      { type: 'CHANGE_MANA', playerId: 'p1', color: 'G', delta: 1e308 },
    ],
    [
      { type: 'ADD_COUNTER', cardId: 'p1-card-2', delta: 1e308 },
      { type: 'ADD_COUNTER', cardId: 'p1-card-2', delta: 1e308 },
    ],
    [
      { type: 'MODIFY_POWER_TOUGHNESS', cardId: 'p1-card-2', power: 1e308, toughness: 0 },
      { type: 'MODIFY_POWER_TOUGHNESS', cardId: 'p1-card-2', power: 1e308, toughness: 0 },
    ],
  ])('refuses %o when it would reach Infinity', (first, second) => {
    const high = applyTableAction(calm, first);
    expect(high).not.toBe(calm);
    expect(applyTableAction(high, second)).toBe(high);
  });
});
