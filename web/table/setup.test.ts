import { describe, expect, it } from 'vitest';
import { seat } from './fixtures';
import { buildLibrary } from './library';
import { createTableState } from './setup';
import { seededShuffle } from './shuffle';
import type { TableState } from './types';

const names = (count: number, prefix = 'Card') => Array.from({ length: count }, (_, i) => `${prefix} ${i}`);

describe('createTableState', () => {
  it.each([0, 1, 3, 5])('refuses %i seats', (count) => {
    const seats = Array.from({ length: count }, (_, i) => seat(`p${i}`));
    expect(() => createTableState(seats)).toThrow('Tables require two or four players.');
  });

  it.each([
    { seats: 2, message: 'Vintage Cube duel started' },
    { seats: 4, message: 'Commander game started' },
  ])('opens $seats seats with "$message" whatever the commanders', ({ seats, message }) => {
    const list = Array.from({ length: seats }, (_, i) => seat(`p${i}`, [], { commander: 'Atraxa', local: i === 0 }));
    const state = createTableState(list);
    expect(state.log).toEqual([{ id: 1, message, playerId: null }]);
    expect(state.nextLogId).toBe(2);
  });

  it('builds the starting record field by field, in field order', () => {
    const state = createTableState(
      [
        seat('u1', ['Forest'], { commander: 'Omnath', commanderManaCost: '{2}{G}', accentColor: '#fff', local: true }),
        seat('bot-1', ['Island'], { local: false }),
      ],
      30,
    );
    expect(Object.keys(state)).toEqual([
      'localPlayerId',
      'playerOrder',
      'activePlayerId',
      'turn',
      'phase',
      'players',
      'cards',
      'arrows',
      'selectedCardId',
      'resolutionStack',
      'priorityPlayerId',
      'priorityPasses',
      'nextResolutionId',
      'assistanceEnabled',
      'log',
      'nextLogId',
    ]);
    expect(state).toMatchObject({
      localPlayerId: 'u1',
      playerOrder: ['u1', 'bot-1'],
      activePlayerId: 'u1',
      turn: 1,
      phase: 'untap',
      arrows: [],
      selectedCardId: null,
      resolutionStack: [],
      priorityPlayerId: null,
      priorityPasses: 0,
      nextResolutionId: 1,
      assistanceEnabled: true,
    });
    expect(state.players.u1).toEqual({
      id: 'u1',
      name: 'U1',
      avatar: 'u1',
      accentColor: '#fff',
      commanderCardId: 'u1-commander',
      life: 30,
      poison: 0,
      commanderTax: 0,
      manaColors: ['G', 'C'],
      manaPool: { W: 0, U: 0, B: 0, R: 0, G: 0, C: 0 },
      commanderDamage: { 'bot-1': 0 },
      local: true,
    });
    expect(Object.keys(state.players.u1)).toEqual([
      'id',
      'name',
      'avatar',
      'accentColor',
      'commanderCardId',
      'life',
      'poison',
      'commanderTax',
      'manaColors',
      'manaPool',
      'commanderDamage',
      'local',
    ]);
    expect(state.players['bot-1'].commanderCardId).toBe('');
    expect(state.cards['u1-commander']).toEqual({
      id: 'u1-commander',
      ownerId: 'u1',
      controllerId: 'u1',
      name: 'Omnath',
      manaCost: '{2}{G}',
      zone: 'commander',
      order: 0,
      tapped: false,
      faceDown: false,
      counters: 0,
      namedCounters: {},
      power: null,
      toughness: null,
      powerModifier: 0,
      toughnessModifier: 0,
      token: false,
      revealed: true,
      annotation: '',
      attachedTo: null,
      battlefieldX: null,
      battlefieldY: null,
      rotation: 0,
      zIndex: 0,
      transformed: false,
      palette: expect.any(Array),
    });
    expect(state.cards['u1-card-0']).toMatchObject({ zone: 'library', order: 0, revealed: false, name: 'Forest' });
  });

  it('takes the first local seat as the local player; starting life defaults to 40', () => {
    const local = createTableState([
      seat('a'),
      seat('b', [], { local: true }),
      seat('c'),
      seat('d', [], { local: true }),
    ]);
    expect(local.localPlayerId).toBe('b');
    expect(local.activePlayerId).toBe('a');
    expect(local.players.a.life).toBe(40);
  });

  it('refuses seats of which none is local, rather than acting for another player', () => {
    expect(() => createTableState([seat('a', ['Forest']), seat('b')])).toThrow('This game has no seat of yours.');
  });

  it('inserts cards seat by seat, commander first, then the library in deck order', () => {
    const state = createTableState([seat('a', ['X', 'Y'], { commander: 'Cmd A', local: true }), seat('b', ['Z'])]);
    expect(Object.keys(state.cards)).toEqual(['a-commander', 'a-card-0', 'a-card-1', 'b-card-0']);
  });

  describe('seeds', () => {
    const deck = names(12);
    const seats = [seat('a', deck, { local: true }), seat('b', deck), seat('c', deck), seat('d', deck)];
    const libraryOrder = (state: TableState, owner: string) =>
      Object.values(state.cards)
        .filter((card) => card.ownerId === owner)
        .sort((x, y) => x.order - y.order)
        .map((card) => card.name);

    it('leaves every library in deck order with seed 0', () => {
      const state = createTableState(seats, 40, 0);
      expect(
        Object.values(state.cards)
          .filter((c) => c.ownerId === 'a')
          .map((c) => c.order),
      ).toEqual(deck.map((_, i) => i));
    });

    it.each([
      { seed: 12345, seatIndex: 1, owner: 'b' },
      { seed: 12345, seatIndex: 3, owner: 'd' },
      { seed: -77, seatIndex: 2, owner: 'c' },
      { seed: 1765650000123, seatIndex: 1, owner: 'b' },
    ])('shuffles seat $seatIndex with (seed $seed + i × 2654435761) mod 2^32', ({ seed, seatIndex, owner }) => {
      const state = createTableState(seats, 40, seed);
      const seatSeed = Number((((BigInt(seed) + BigInt(seatIndex) * 2654435761n) % 2n ** 32n) + 2n ** 32n) % 2n ** 32n);
      expect(libraryOrder(state, owner)).toEqual(seededShuffle(deck, seatSeed));
    });

    it('gives equal states for equal seats and seed', () => {
      expect(createTableState(seats, 40, 99)).toEqual(createTableState(seats, 40, 99));
    });
  });
});

describe('buildLibrary', () => {
  it.each([
    {
      name: 'a 100-entry deck with its commander keeps 99 cards',
      deck: [...names(99), 'Cmd'],
      commander: 'cmd',
      expected: names(99),
    },
    { name: 'without a commander the first 100 cards stay', deck: names(101), commander: '', expected: names(100) },
    {
      name: 'two copies of the commander lose one only',
      deck: ['Cmd', 'A', 'CMD'],
      commander: 'Cmd',
      expected: ['A', 'CMD'],
    },
    { name: 'an empty commander removes nothing', deck: ['', 'A'], commander: '', expected: ['', 'A'] },
  ])('$name', ({ deck, commander, expected }) => {
    expect(buildLibrary(seat('p', deck, { commander })).map((card) => card.name)).toEqual(expected);
  });

  it('expands quantities in entry order and fills missing costs with empty text', () => {
    const library = buildLibrary(
      seat('p', [], {
        cards: [
          { name: 'Bolt', quantity: 2, manaCost: '{R}' },
          { name: 'Island', quantity: 1 },
        ],
      }),
    );
    expect(library).toEqual([
      { name: 'Bolt', manaCost: '{R}' },
      { name: 'Bolt', manaCost: '{R}' },
      { name: 'Island', manaCost: '' },
    ]);
  });

  it('with a commander among 100 entries gives 99 library cards and one commander card', () => {
    const state = createTableState([seat('a', [...names(99), 'Cmd'], { commander: 'Cmd', local: true }), seat('b')]);
    const own = Object.values(state.cards).filter((card) => card.ownerId === 'a');
    expect(own.filter((card) => card.zone === 'library')).toHaveLength(99);
    expect(own.filter((card) => card.zone === 'commander').map((card) => card.id)).toEqual(['a-commander']);
  });
});
