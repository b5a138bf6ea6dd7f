import { describe, expect, it } from 'vitest';
import { applyTableAction } from '../applyTableAction';
import { tableWith } from '../fixtures';
import type { TableCard } from '../types';
import { arrowCurve, distanceToCurve } from './arrowCurve';
import { createArrowHits } from './arrowHits';
import { suggestCardTextActions } from './cardTextActions';
import { battlefieldDropActions, cardsInMarquee, zoneDropActions } from './dropPlacement';
import { CARD_MENU_HEIGHT, menuPlacement, ZONE_MENU_HEIGHT } from './menuPlacement';
import { cardPrompt, toolPrompt, validatePrompt, zoneMenuPrompt, type PromptField } from './prompt';

describe('suggestCardTextActions', () => {
  const pick = (text: string) =>
    suggestCardTextActions(text).map(({ key, label, count, power, toughness, amount }) => ({
      key,
      label,
      count,
      power,
      toughness,
      amount,
    }));
  it.each([
    {
      name: 'a described token found by the second pass only',
      text: 'When this enters, create two 1/1 white Soldier creature tokens.',
      want: [{ key: 'token:Soldier:2', label: 'Create 2 1/1 Soldier tokens', count: 2, power: 1, toughness: 1 }],
    },
    {
      name: 'a known token from the first pass, its second-pass twin dropped',
      text: 'Create a Treasure token.',
      want: [{ key: 'token:Treasure:1', label: 'Create a Treasure token', count: 1, power: null, toughness: null }],
    },
    {
      name: 'a token name outside the list',
      text: 'Create a 3/3 green Elephant creature token.',
      want: [{ key: 'token:Elephant:1', label: 'Create a 3/3 Elephant token', count: 1, power: 3, toughness: 3 }],
    },
    {
      name: 'a listed name inside a described token',
      text: 'Create a 2/2 black Zombie creature token.',
      want: [{ key: 'token:Zombie:1', label: 'Create a 2/2 Zombie token', count: 1, power: 2, toughness: 2 }],
    },
    {
      name: 'investigate, with the reminder text ignored',
      text: 'Investigate. (Create a Clue token. It is an artifact with "{2}, Sacrifice this artifact: Draw a card.")',
      want: [{ key: 'token:Clue:1', label: 'Investigate — create a Clue', count: 1, power: null, toughness: null }],
    },
    { name: 'draw three', text: 'Draw three cards.', want: [{ key: 'draw:3', label: 'Draw 3 cards', count: 3 }] },
    { name: 'gain life', text: 'You gain 4 life.', want: [{ key: 'life:4', label: 'Gain 4 life', amount: 4 }] },
    { name: 'mill two', text: 'Mill two cards.', want: [{ key: 'mill:2', label: 'Mill yourself 2', count: 2 }] },
    { name: 'a copy token', text: 'Create a token that is a copy of target creature you control.', want: [] },
    {
      name: 'a +1/+1 counter',
      text: 'Put a +1/+1 counter on target creature.',
      want: [{ key: 'counter:+1', label: 'Add a +1/+1 counter' }],
    },
    {
      name: 'the word x and a tapped token',
      text: 'Create X tapped Treasure tokens.',
      want: [{ key: 'token:Treasure:1', label: 'Create X Treasure token', count: 1, power: null, toughness: null }],
    },
  ])('$name', ({ text, want }) => {
    expect(pick(text)).toEqual(
      want.map((w) => ({ count: undefined, power: undefined, toughness: undefined, amount: undefined, ...w })),
    );
  });
  it('keeps the order found over several sentences and drops repeated keys', () => {
    const keys = suggestCardTextActions('Draw a card.\nCreate a Food token. Draw a card. You gain 3 life.').map(
      (a) => a.key,
    );
    expect(keys).toEqual(['token:Food:1', 'draw:1', 'life:3']);
  });
});

describe('dialog validation', () => {
  const field = (extra: Partial<PromptField>): PromptField[] => [
    { key: 'n', label: 'Amount', type: 'number', ...extra },
  ];
  it.each([
    { name: 'empty required field', fields: field({}), value: '  ', error: 'Amount is required.' },
    {
      name: 'below the minimum',
      fields: field({ min: 1, max: 20 }),
      value: '0',
      error: 'Amount must be between 1 and 20.',
    },
    {
      name: 'not a number',
      fields: field({ min: 1, max: 20 }),
      value: 'abc',
      error: 'Amount must be between 1 and 20.',
    },
    { name: 'infinity', fields: field({ min: 0 }), value: 'Infinity', error: 'Amount must be between 0 and +∞.' },
    { name: 'no lower bound', fields: field({ max: 3 }), value: '4', error: 'Amount must be between −∞ and 3.' },
    { name: 'no bounds at all', fields: field({}), value: '1e999', error: 'Amount must be between −∞ and +∞.' },
    {
      name: 'an empty library',
      fields: field({ min: 1, max: 0 }),
      value: '1',
      error: 'Amount must be between 1 and 0.',
    },
    { name: 'a fraction within bounds', fields: field({ min: 1, max: 20 }), value: ' 2.5 ', error: null },
    { name: 'an optional empty field', fields: field({ required: false, min: 1 }), value: '', error: null },
  ])('$name', ({ fields, value, error }) => {
    expect(validatePrompt(fields, { n: value })).toBe(error);
  });
  it('reports the first failing field in order', () => {
    const fields: PromptField[] = [
      { key: 'a', label: 'Token name' },
      { key: 'b', label: 'Amount', type: 'number', min: 1, max: 20 },
    ];
    expect(validatePrompt(fields, { a: '', b: '0' })).toBe('Token name is required.');
  });
});

describe('dialog uses', () => {
  const table = tableWith({
    p1: { library: ['Forest', 'Island', 'Island'], hand: ['Bear'], battlefield: ['Ox', 'Elk'] },
    p2: { battlefield: ['Wolf'] },
  });
  const context = { now: () => 1234, random: () => 0.99 };
  const actions = (outcome: ReturnType<ReturnType<typeof toolPrompt>['submit']>) =>
    outcome.kind === 'actions' ? outcome.actions : outcome;
  const card = (id: string, extra: Partial<TableCard> = {}): TableCard => ({ ...table.cards[id], ...extra });

  it('creates tokens with whole amounts and reads power and toughness', () => {
    const dialog = toolPrompt('token', table, context);
    expect(validatePrompt(dialog.fields, { name: 'X', count: '0' })).toBe('Amount must be between 1 and 20.');
    expect(actions(dialog.submit({ name: ' Bird ', count: '2.5', pt: '-1 / 2' }))).toEqual([
      { type: 'CREATE_TOKEN', playerId: 'p1', name: 'Bird', count: 2, power: -1, toughness: 2 },
    ]);
    expect(actions(dialog.submit({ name: 'Bird', count: '1', pt: 'a/2' }))).toMatchObject([
      { power: null, toughness: null },
    ]);
  });
  it.each([
    { sides: '20', random: 0.99, want: { sides: 20, result: 20 } },
    { sides: ' 2.5 ', random: 0.99, want: { sides: 2.5, result: 3 } },
    { sides: '2.5', random: 0.5, want: { sides: 2.5, result: 2 } },
    { sides: '2.5', random: 0, want: { sides: 2.5, result: 1 } },
    { sides: '1000', random: 0.9999, want: { sides: 1000, result: 1000 } },
  ])('rolls a die of $sides sides as typed (random $random)', ({ sides, random, want }) => {
    const dialog = toolPrompt('die', table, { now: () => 1234, random: () => random });
    expect(validatePrompt(dialog.fields, { sides })).toBeNull();
    expect(actions(dialog.submit({ sides }))).toEqual([{ type: 'ROLL_DIE', playerId: 'p1', ...want }]);
  });
  it.each(['1.5', '1000.5', 'd6'])('refuses %s sides', (sides) => {
    expect(validatePrompt(toolPrompt('die', table, context).fields, { sides })).toBe(
      'Number of sides must be between 2 and 1000.',
    );
  });
  it('bounds library counts by the library, the zone menu by 100, the mulligan by library and hand', () => {
    expect(toolPrompt('mill', table, context).fields[0].max).toBe(3);
    expect(zoneMenuPrompt('draw', 'p1').fields[0].max).toBe(100);
    const mulligan = toolPrompt('mulligan', table, context);
    expect(mulligan.fields[0]).toMatchObject({ max: 4, value: '1' });
    expect(actions(mulligan.submit({ count: '3.9' }))).toEqual([
      { type: 'MULLIGAN', playerId: 'p1', seed: 1234, count: 3 },
    ]);
    expect(toolPrompt('scry', table, context).submit({ count: '2' })).toEqual({ kind: 'view-top', count: 2 });
  });
  it('sets +1/+1 counters by difference and power and toughness against the base', () => {
    const ox = card('p1-card-4', { counters: 3 });
    expect(
      actions(cardPrompt('counters', table, ox, { power: null, toughness: null })!.submit({ value: '1' })),
    ).toEqual([{ type: 'ADD_COUNTER', cardId: ox.id, delta: -2 }]);
    const pt = cardPrompt('power-toughness', table, ox, { power: 2, toughness: 2 })!;
    expect(pt.fields.map((f) => f.value)).toEqual(['5', '5']);
    expect(actions(pt.submit({ power: '7', toughness: '4' }))).toEqual([
      { type: 'SET_POWER_TOUGHNESS', cardId: ox.id, powerModifier: 2, toughnessModifier: -1 },
    ]);
    expect(cardPrompt('power-toughness', table, ox, { power: null, toughness: 2 })).toBeNull();
  });
  it('offers every other player and every other battlefield card', () => {
    const ox = card('p1-card-4');
    expect(cardPrompt('control', table, ox, { power: null, toughness: null })!.fields[0].options).toEqual([
      { value: 'p2', label: 'P2' },
    ]);
    expect(
      cardPrompt('attach', table, ox, { power: null, toughness: null })!.fields[0].options!.map((o) => o.label),
    ).toEqual(['Elk', 'Wolf']);
    const alone = tableWith({ p1: { battlefield: ['Ox'] }, p2: {} });
    expect(cardPrompt('attach', alone, alone.cards['p1-card-0'], { power: null, toughness: null })).toBeNull();
  });
});

describe('menu placement', () => {
  it.each([
    { name: 'inside the window', at: [300, 200], want: { left: 300, top: 200, maxHeight: 592 } },
    { name: 'bottom right corner', at: [1280, 800], want: { left: 1030, top: 800 - CARD_MENU_HEIGHT, maxHeight: 432 } },
    { name: 'top left corner', at: [0, 0], want: { left: 8, top: 8, maxHeight: 784 } },
  ])('card menu: $name', ({ at, want }) => {
    expect(menuPlacement(at[0], at[1], 1280, 800, CARD_MENU_HEIGHT)).toEqual(want);
  });
  it('keeps at least 160 px of height in a short window', () => {
    expect(menuPlacement(10, 300, 1280, 300, ZONE_MENU_HEIGHT)).toEqual({ left: 10, top: 8, maxHeight: 284 });
    expect(menuPlacement(10, 100, 1280, 120, ZONE_MENU_HEIGHT).maxHeight).toBe(160);
  });
});

describe('drop placement', () => {
  const battlefield = { left: 100, top: 50, width: 800, height: 400 };
  const cardSize = { width: 80, height: 112 };
  const table = tableWith({ p1: { hand: ['Bear'], battlefield: ['Ox', 'Elk', 'Yak'] }, p2: {} });
  const bf = ['p1-card-1', 'p1-card-2', 'p1-card-3'].map((id, i) => ({
    ...table.cards[id],
    battlefieldX: 20 + 10 * i,
    battlefieldY: 50,
    zIndex: i,
  }));
  const hand = table.cards['p1-card-0'];

  it('puts a hand card centre at the drop point above everything', () => {
    const moves = battlefieldDropActions({
      battlefield,
      cardSize,
      centre: { x: 500, y: 250 },
      grabbed: hand,
      dragged: [hand],
      ownBattlefield: bf,
    });
    expect(moves).toEqual([
      { type: 'MOVE_CARD', cardId: hand.id, zone: 'battlefield', x: 50, y: 50, zIndex: 3, manaCost: '' },
    ]);
  });
  it.each([
    { name: 'the far right edge', centre: { x: 2000, y: 250 }, x: 95, y: 50 },
    { name: 'the top left corner', centre: { x: 0, y: 0 }, x: 5, y: 14 },
  ])('holds the card half a card inside at $name', ({ centre, x, y }) => {
    const [move] = battlefieldDropActions({
      battlefield,
      cardSize,
      centre,
      grabbed: hand,
      dragged: [hand],
      ownBattlefield: [],
    });
    expect(move).toMatchObject({ x, y, zIndex: 0 });
  });
  it('never holds more than 45 % in for a card larger than the battlefield', () => {
    const [move] = battlefieldDropActions({
      battlefield: { ...battlefield, width: 50 },
      cardSize,
      centre: { x: 0, y: 250 },
      grabbed: hand,
      dragged: [hand],
      ownBattlefield: [],
    });
    expect(move).toMatchObject({ x: 45 });
  });
  it('moves a group by one shift, each held inside, with rising stacking order', () => {
    const moves = battlefieldDropActions({
      battlefield,
      cardSize,
      centre: { x: 100 + 8 * 12.345, y: 250 },
      grabbed: bf[1],
      dragged: bf,
      ownBattlefield: bf,
    });
    // Grabbed card (30) goes to 12.35: a shift of -17.65 sends the first to 2.35, held at 5.
    expect(moves.map((m) => (m.type === 'MOVE_CARD' ? [m.x, m.y, m.zIndex] : null))).toEqual([
      [5, 50, 3],
      [12.35, 50, 4],
      [22.35, 50, 5],
    ]);
  });
  it('lets the command zone take only its owner commander alone', () => {
    const state = tableWith({ p1: { hand: ['Bear', 'Ox'] }, p2: {} });
    const cmd = { ...state, players: { ...state.players, p1: { ...state.players.p1, commanderCardId: 'p1-card-0' } } };
    const [a, b] = [cmd.cards['p1-card-0'], cmd.cards['p1-card-1']];
    expect(zoneDropActions(cmd, 'commander', [a])).toEqual([
      { type: 'MOVE_CARD', cardId: a.id, zone: 'commander', manaCost: '' },
    ]);
    expect(zoneDropActions(cmd, 'commander', [a, b])).toEqual([]);
    expect(zoneDropActions(cmd, 'commander', [b])).toEqual([]);
    expect(zoneDropActions(cmd, 'graveyard', [a, b])).toHaveLength(2);
  });
  it('selects the cards a marquee touches or overlaps', () => {
    const rect = (left: number) => ({ left, top: 0, width: 10, height: 10 });
    expect(
      cardsInMarquee({ left: 10, top: 10, width: 20, height: 5 }, [
        { id: 'touching', rect: rect(0) },
        { id: 'inside', rect: rect(15) },
        { id: 'outside', rect: rect(31) },
      ]),
    ).toEqual(['touching', 'inside']);
  });
  it('dropped moves are accepted by the reducer', () => {
    const moves = battlefieldDropActions({
      battlefield,
      cardSize,
      centre: { x: 500, y: 250 },
      grabbed: hand,
      dragged: [hand],
      ownBattlefield: [],
    });
    const next = applyTableAction(table, moves[0]);
    expect(next.cards[hand.id]).toMatchObject({ zone: 'battlefield', battlefieldX: 50, battlefieldY: 50 });
  });
});

describe('arrow curve', () => {
  it.each([
    {
      name: 'a long horizontal arrow bends by 55 px',
      from: { x: 0, y: 0 },
      to: { x: 1000, y: 0 },
      control: { x: 496, y: 55 },
      start: { x: 18, y: 0 },
      end: { x: 974, y: 0 },
    },
    {
      name: 'a short vertical arrow bends by a tenth',
      from: { x: 0, y: 0 },
      to: { x: 0, y: 100 },
      control: { x: -10, y: 46 },
      start: { x: 0, y: 18 },
      end: { x: 0, y: 74 },
    },
    {
      name: 'a zero-length arrow stays finite',
      from: { x: 5, y: 5 },
      to: { x: 5, y: 5 },
      control: { x: 5, y: 5 },
      start: { x: 5, y: 5 },
      end: { x: 5, y: 5 },
    },
  ])('$name', ({ from, to, control, start, end }) => {
    const curve = arrowCurve(from, to);
    expect(curve.start).toEqual(start);
    expect(curve.end).toEqual(end);
    expect(curve.control.x).toBeCloseTo(control.x);
    expect(curve.control.y).toBeCloseTo(control.y);
    expect(curve.path).toMatch(/^M [-\d. ]+ Q [-\d. ]+$/);
  });
});

describe('the arrow under the pointer', () => {
  // A horizontal arrow from 0 to 1000 px: its curve runs from 18 to 974 and bends 55 px down.
  const curve = arrowCurve({ x: 0, y: 0 }, { x: 1000, y: 0 });
  it.each([
    { name: 'on the curve at its middle', at: { x: 496, y: 27.5 }, distance: 0 },
    { name: 'past its start, where the round cap ends', at: { x: 9, y: 0 }, distance: 9 },
    { name: 'beside its middle', at: { x: 496, y: 47.5 }, distance: 20 },
    { name: 'on the straight chord, under the bend', at: { x: 496, y: 0 }, distance: 27.5 },
  ])('measures a point $name', ({ at, distance }) => {
    expect(distanceToCurve(curve, at)).toBeCloseTo(distance, 0);
  });

  it('finds the arrow drawn on top within its band, and tells a change of hover once', () => {
    const hits = createArrowHits();
    const heard: (string | null)[] = [];
    hits.subscribe(() => heard.push(hits.hovered()));
    // Two arrows over the same stretch: the later one is drawn on top.
    hits.set([
      { id: 'under', curve },
      { id: 'over', curve: arrowCurve({ x: 0, y: 0 }, { x: 1000, y: 0 }) },
      { id: 'apart', curve: arrowCurve({ x: 0, y: 400 }, { x: 1000, y: 400 }) },
    ]);
    expect(hits.at({ x: 496, y: 36 })).toBe('over');
    expect(hits.at({ x: 496, y: 40 })).toBeNull();
    expect(hits.at({ x: 496, y: 427 })).toBe('apart');

    hits.hover({ x: 496, y: 27 });
    hits.hover({ x: 497, y: 28 });
    hits.hover({ x: 496, y: 200 });
    // An arrow that goes away while hovered is no longer hovered.
    hits.hover({ x: 496, y: 427 });
    hits.set([]);
    hits.hover(null);
    expect(heard).toEqual(['over', null, 'apart', null]);
  });
});
