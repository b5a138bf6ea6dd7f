import { describe, expect, it } from 'vitest';
import { applyTableAction } from '../applyTableAction';
import { seat, tableWith } from '../fixtures';
import { createTableState } from '../setup';
import type { TableState } from '../types';
import { doubleClickAction, mayAdvance, openingDrawOffered, primaryAction } from './derived';

// Four seats, two of them bots: p1 (local), bot-a, p3, bot-b.
const fourSeats = (extra: Partial<TableState>): TableState => ({
  ...createTableState([seat('p1', [], { local: true }), seat('bot-a'), seat('p3'), seat('bot-b')]),
  ...extra,
});

describe('primary action', () => {
  it.each([
    {
      name: 'end of the turn before mine offers "Start your turn"',
      active: 'bot-b',
      label: 'Start your turn',
      enabled: true,
    },
    { name: 'end of p3 turn: next is a bot, anyone may advance', active: 'p3', label: 'Next phase', enabled: true },
    { name: 'end of my turn: next is a bot, so I may advance', active: 'p1', label: 'Next phase', enabled: true },
  ])('$name', ({ active, label, enabled }) => {
    const status = primaryAction(fourSeats({ activePlayerId: active, phase: 'end' }), false);
    expect([status.label, status.enabled]).toEqual([label, enabled]);
  });

  it('waits for a human next player to claim the turn', () => {
    const state = createTableState([seat('p1', [], { local: true }), seat('p2'), seat('p3'), seat('p4')]);
    const status = primaryAction({ ...state, activePlayerId: 'p2', phase: 'end' }, false);
    expect(status).toMatchObject({
      label: 'Next phase',
      enabled: false,
      title: 'Waiting for P3 to claim the next turn',
    });
    expect(mayAdvance({ ...state, activePlayerId: 'p2', phase: 'main-1' })).toBe(true);
  });

  it('passes priority while an item waits; a local table lets anyone pass for the holder', () => {
    let state = tableWith({ p1: { hand: ['Divination'] }, p2: {} });
    state = applyTableAction(state, { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'stack' });
    const holder = state.priorityPlayerId!;
    const item = state.resolutionStack.at(-1)!;
    const other = { ...state, localPlayerId: holder === 'p1' ? 'p2' : 'p1' };
    expect(primaryAction(other, true)).toMatchObject({
      label: 'Pass priority',
      enabled: true,
      action: { type: 'PASS_PRIORITY', playerId: holder, itemId: item.id },
    });
    expect(primaryAction(other, false)).toMatchObject({ label: `Waiting for ${holder.toUpperCase()}`, enabled: false });
    expect(primaryAction({ ...state, priorityPlayerId: null }, false).label).toBe('Waiting for priority');
    expect(mayAdvance(state)).toBe(false);
  });
});

describe('opening draw', () => {
  const state = createTableState(
    [seat('p1', [], { local: true, commander: 'Kenrith', cards: [{ name: 'Forest', quantity: 8 }] }), seat('p2')],
    40,
  );
  it('is offered on turn 1 with the whole deck in the library', () => expect(openingDrawOffered(state)).toBe(true));
  it.each([
    ['after a draw', applyTableAction(state, { type: 'DRAW_CARD', playerId: 'p1' })],
    ['on turn 2', { ...state, turn: 2 }],
    ['with fewer than 7 cards', createTableState([seat('p1', ['Forest', 'Island'], { local: true }), seat('p2')])],
  ])('is not offered %s', (_name, table) => expect(openingDrawOffered(table)).toBe(false));
});

describe('double-click', () => {
  const state = tableWith(
    { p1: { hand: ['Divination', 'Grizzly Bears'], battlefield: ['Forest'] }, p2: { hand: ['Island'] } },
    { costs: { Divination: '{2}{U}' } },
  );
  it('casts a reviewed spell through the stack and plays anything else onto the battlefield', () => {
    expect(doubleClickAction(state, state.cards['p1-card-0'])).toEqual({
      type: 'MOVE_CARD',
      cardId: 'p1-card-0',
      zone: 'stack',
      manaCost: '{2}{U}',
    });
    expect(doubleClickAction(state, state.cards['p1-card-1'])).toMatchObject({
      zone: 'battlefield',
      x: 46,
      y: 52,
      zIndex: 1,
    });
    const off = { ...state, assistanceEnabled: false };
    expect(doubleClickAction(off, off.cards['p1-card-0'])).toMatchObject({ zone: 'battlefield' });
  });
  it("taps and untaps battlefield cards, and leaves other players' hands alone", () => {
    expect(doubleClickAction(state, state.cards['p1-card-2'])).toEqual({ type: 'TAP_CARD', cardId: 'p1-card-2' });
    const tapped = { ...state.cards['p1-card-2'], tapped: true };
    expect(doubleClickAction(state, tapped)).toEqual({ type: 'UNTAP_CARD', cardId: 'p1-card-2' });
    expect(doubleClickAction(state, state.cards['p2-card-0'])).toBeUndefined();
  });
});
