import { describe, expect, it } from 'vitest';
import {
  boardChoices,
  cardActionLabel,
  cardActions,
  choiceLabel,
  decisionPanel,
  filterEligible,
  priorityButtons,
  readAmount,
  seatAction,
  stackTarget,
  tileAction,
  type BoardContext,
} from './choices';
import { card, SEATS, viewWith } from './fixtures';
import { substituteNames } from './seatNames';
import type { ForgeGameView } from './types';

const ctx = (view: ForgeGameView, extra: Partial<BoardContext> = {}): BoardContext => ({
  view,
  seats: SEATS,
  localId: 'u-ann',
  ...extra,
});
const bf = (view: ForgeGameView, id: string) => view.players!.flatMap((s) => s.battlefield).find((c) => c.id === id)!;
const seatOf = (view: ForgeGameView, id: string) => view.players!.find((s) => s.id === id)!;

describe('where each choice kind is offered', () => {
  it.each([
    {
      name: 'target a battlefield card',
      type: 'target',
      choices: ['target:c:40'],
      where: 'card 40',
      label: 'Target Serra Angel',
    },
    {
      name: 'select a battlefield card',
      type: 'effect',
      choices: ['choose:10'],
      where: 'card 10',
      label: 'Select Grizzly Bears',
    },
    {
      name: 'select beats target on a battlefield card',
      type: 'effect',
      choices: ['target:c:10', 'choose:10'],
      where: 'card 10',
      label: 'Select Grizzly Bears',
    },
    {
      name: 'select a hand card',
      type: 'effect',
      choices: ['choose:20'],
      where: 'hand 20',
      label: 'Select Lightning Bolt',
    },
    {
      name: 'a hand card is never a target',
      type: 'target',
      choices: ['target:c:20'],
      where: 'hand 20',
      label: undefined,
    },
    {
      name: 'target a player by the label naming its seat',
      type: 'target',
      choices: ['target:p:2'],
      labels: { 'target:p:2': 'u-bo' },
      where: 'seat u-bo',
      label: 'Target Bo',
    },
    {
      name: 'select a player by forge id',
      type: 'effect',
      choices: ['choose:p:2'],
      where: 'seat u-bo',
      label: 'Select Bo',
    },
    {
      name: 'nothing while another seat decides',
      type: 'target',
      choices: ['target:c:40'],
      seat: 'u-bo',
      where: 'card 40',
      label: undefined,
    },
    {
      name: 'nothing while the engine resolves',
      type: 'target',
      choices: ['target:c:40'],
      pending: true,
      where: 'card 40',
      label: undefined,
    },
  ])('$name', ({ type, choices, labels, where, label, seat, pending }) => {
    const view = viewWith({
      type,
      choices,
      labels: labels ?? {},
      ...(seat ? { seat } : {}),
      ...(pending ? { pending } : {}),
    });
    const [kind, id] = where.split(' ');
    const action =
      kind === 'card'
        ? tileAction(ctx(view), bf(view, id), 'battlefield')
        : kind === 'hand'
          ? tileAction(
              ctx(view),
              view.hand!.find((c) => c.id === id)!,
              'hand',
            )
          : seatAction(ctx(view), seatOf(view, id));
    expect(action?.label).toBe(label);
  });

  it('offers a card of an open public zone, and not once the zone is closed', () => {
    const view = viewWith({ type: 'target', choices: ['target:c:90'] });
    view.players![1].graveyard = [card('90', 'Dead Drop')];
    const open = ctx(view, { openZone: { seatId: 'u-bo', zone: 'graveyard' } });
    expect(tileAction(open, card('90', 'Dead Drop'), 'zone')?.label).toBe('Target Dead Drop');
    expect([...boardChoices(open)]).toEqual(['target:c:90']);
    expect([...boardChoices(ctx(view))]).toEqual([]);
  });

  it('offers a stack target with the source, else the label', () => {
    const view = viewWith({
      type: 'target',
      choices: ['target:s:s1', 'target:s:s2'],
      labels: { 'target:s:s2': 'Ability of u-bo' },
      stack: [
        { id: 's1', source: 'Counterspell', description: '' },
        { id: 's2', description: 'x' },
      ],
    });
    expect(view.stack!.map((e) => stackTarget(ctx(view), e)?.label)).toEqual([
      'Target Counterspell',
      'Target Ability of Bo',
    ]);
  });

  it('lays out the decision panel: confirm primary, cancel, engine options, board list and eligible list', () => {
    const view = viewWith({
      type: 'effect',
      instruction: 'u-bo chooses',
      selection: ['u-ann: nothing'],
      choices: ['choose:10', 'choose:top:1', 'confirm:done', 'cancel', 'Random', 'choose:p:2'],
      labels: { 'choose:top:1': 'Top · Llanowar Elves', 'confirm:done': 'Done' },
    });
    const panel = decisionPanel(ctx(view))!;
    expect(panel.instruction).toBe('Bo chooses');
    expect(panel.selection).toEqual(['Ann: nothing']);
    expect(panel.hint).toBe('Select a marked card or player, or use the list.');
    expect(panel.board).toEqual({
      title: 'Selection list',
      choices: [
        { choice: 'choose:10', label: 'choose:10' },
        { choice: 'choose:p:2', label: 'choose:p:2' },
      ],
    });
    expect(panel.eligible).toEqual([
      { choice: 'choose:top:1', label: 'Top · Llanowar Elves', inspect: 'Llanowar Elves' },
    ]);
    expect(panel.buttons).toEqual([
      { choice: 'confirm:done', label: 'Done', primary: true },
      { choice: 'cancel', label: 'Cancel cast', primary: false },
      { choice: 'Random', label: 'Random', primary: false },
    ]);
  });

  it('makes "Play first" primary in a start choice, and shows no panel for priority or the opening hand', () => {
    const start = viewWith({
      type: 'startChoice',
      choices: ['first', 'second'],
      labels: { first: 'Play first', second: 'Play second' },
    });
    expect(decisionPanel(ctx(start))!.buttons.map((b) => b.primary)).toEqual([true, false]);
    expect(decisionPanel(ctx(viewWith({ type: 'priority' })))).toBeNull();
    expect(decisionPanel(ctx(viewWith({ type: 'openingHand', choices: ['keep', 'mulligan'] })))).toBeNull();
  });

  it.each([
    { keys: ['pass'], shown: ['pass'] },
    { keys: ['concede', 'pass', 'keep', 'mulligan'], shown: ['keep', 'mulligan', 'pass', 'concede'] },
    { keys: ['concede'], shown: [] },
  ])('priority box for $keys', ({ keys, shown }) => {
    expect(priorityButtons(viewWith({ choices: keys }))).toEqual(shown);
  });
});

describe('card actions', () => {
  const view = viewWith({
    choices: ['pass', 'land:21', 'cast:20:0', 'activate:10:1', 'activate:10:2', 'cast:10', 'land:210'],
    labels: { 'activate:10:2': 'Pump u-bo' },
  });
  it('collects the actions of one card, and a card with several opens a menu', () => {
    expect(cardActions(view, '21')).toEqual(['land:21']);
    expect(cardActions(view, '20')).toEqual(['cast:20:0']);
    // "cast:10" has no further field and is no card action
    expect(cardActions(view, '10')).toEqual(['activate:10:1', 'activate:10:2']);
    expect(cardActions(view, '10').map((c) => cardActionLabel(view, c))).toEqual(['Activate', 'Pump u-bo']);
  });
  it('reads labels as own properties only', () => {
    const labels = JSON.parse('{"__proto__": "evil"}') as Record<string, string>;
    const v = viewWith({ labels: Object.assign(Object.create(null), labels) });
    expect(choiceLabel(v, 'constructor')).toBe('constructor');
    expect(choiceLabel(viewWith({ labels: {} }), 'toString')).toBe('toString');
    expect(cardActionLabel(viewWith({ labels: {} }), 'cast:constructor:1')).toBe('Cast');
  });
});

describe('combat selections', () => {
  const attackers = (choices: string[]) => viewWith({ type: 'attackers', choices: [...choices, 'confirm'] });

  it('attacks with one click when the card has a single choice', () => {
    const view = attackers(['attack:10:p:2']);
    expect(tileAction(ctx(view), bf(view, '10'), 'battlefield')).toMatchObject({
      kind: 'choice',
      choice: 'attack:10:p:2',
      label: 'Attack with Grizzly Bears',
    });
  });

  it('selects first when the card may attack a seat or a card, then offers each destination', () => {
    const view = attackers(['attack:10:p:2', 'attack:10:c:40']);
    expect(tileAction(ctx(view), bf(view, '10'), 'battlefield')).toMatchObject({
      kind: 'select',
      label: 'Choose a defender for Grizzly Bears',
    });
    const selected = ctx(view, { combatSource: '10' });
    expect(seatAction(selected, seatOf(view, 'u-bo'))).toMatchObject({
      choice: 'attack:10:p:2',
      label: 'Attack Bo with Grizzly Bears',
    });
    expect(tileAction(selected, bf(view, '40'), 'battlefield')).toMatchObject({
      choice: 'attack:10:c:40',
      label: 'Attack Serra Angel with Grizzly Bears',
    });
    expect(tileAction(selected, bf(view, '41'), 'battlefield')).toBeUndefined();
    expect(tileAction(selected, bf(view, '10'), 'battlefield')?.kind).toBe('deselect');
    expect(decisionPanel(selected)!.hint).toBe(
      'Choose a marked defender for Grizzly Bears. Press Esc or select it again to go back.',
    );
  });

  it('lists only valid combat choices on the board; the rest are panel buttons', () => {
    const view = attackers(['attack:10:p:2', 'attack:99:p:2', 'attack:10:p:7', 'unattack:10']);
    const panel = decisionPanel(ctx(view))!;
    expect(panel.board!.title).toBe('Combat choices');
    expect(panel.board!.choices.map((c) => c.choice)).toEqual(['attack:10:p:2', 'unattack:10']);
    expect(panel.buttons.map((b) => b.choice)).toEqual(['attack:99:p:2', 'attack:10:p:7', 'confirm']);
    expect(panel.hint).toBe('Select a marked attacker. If there is more than one option, choose who it attacks next.');
  });

  it.each([
    { choices: ['block:41:40'], card: '41', label: 'Block with Island' },
    { choices: ['unblock:41:40'], card: '41', label: 'Remove block with Island' },
    { choices: ['unattack:10'], card: '10', label: 'Remove attack with Grizzly Bears' },
  ])('offers $label directly', ({ choices, card: id, label }) => {
    const view = viewWith({ type: choices[0].startsWith('unattack') ? 'attackers' : 'blockers', choices });
    expect(tileAction(ctx(view), bf(view, id), 'battlefield')?.label).toBe(label);
  });

  it('offers block and remove-block on the attacker once the blocker is selected', () => {
    const view = viewWith({ type: 'blockers', choices: ['block:41:40', 'unblock:41:10'] });
    const selected = ctx(view, { combatSource: '41' });
    expect(tileAction(selected, bf(view, '40'), 'battlefield')?.label).toBe('Block Serra Angel with Island');
    expect(tileAction(selected, bf(view, '10'), 'battlefield')?.label).toBe(
      'Remove block on Grizzly Bears with Island',
    );
  });
});

describe('small forms', () => {
  it.each([
    ['0', { error: 'Enter a whole number from 1 to 3.' }],
    ['2.5', { error: 'Enter a whole number from 1 to 3.' }],
    ['4', { error: 'Enter a whole number from 1 to 3.' }],
    ['', { error: 'Enter a whole number from 1 to 3.' }],
    [' 3 ', { choice: 'amount:3' }],
  ])('amount %j', (text, result) => expect(readAmount(text, 3)).toEqual(result));

  it('filters eligible cards by the inspected name, ignoring case', () => {
    const items = [{ inspect: 'Llanowar Elves' }, { inspect: 'Forest' }];
    expect(filterEligible(items, '  ELV ')).toEqual([{ inspect: 'Llanowar Elves' }]);
  });

  it.each([
    ['u-bo attacks', 'Bo attacks'],
    ['u-bobby and u-bo', 'u-bobby and Bo'],
    ['x-u-bo', 'x-u-bo'],
    ['(u-ann)', '(Ann)'],
  ])('substitutes whole-word seat ids: %s', (text, shown) => expect(substituteNames(text, SEATS)).toBe(shown));
});
