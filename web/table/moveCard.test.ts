import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { lastLog, logTexts, tableWith } from './fixtures';
import type { TableCard, TableState } from './types';

function patchCard(state: TableState, id: string, fields: Partial<TableCard>): TableState {
  return { ...state, cards: { ...state.cards, [id]: { ...state.cards[id], ...fields } } };
}
function withPool(
  state: TableState,
  playerId: string,
  pool: Partial<TableState['players']['p1']['manaPool']>,
): TableState {
  const player = state.players[playerId];
  return {
    ...state,
    players: { ...state.players, [playerId]: { ...player, manaPool: { ...player.manaPool, ...pool } } },
  };
}

describe('MOVE_CARD', () => {
  const table = tableWith(
    {
      p1: { library: ['L0', 'L1'], hand: ['Bear', 'Bolt'], battlefield: ['Sword', 'Knight'], graveyard: ['G0'] },
      p2: { battlefield: ['Thief'], library: ['M0'] },
    },
    { costs: { Bear: '{1}{G}', Bolt: '{R}' } },
  );

  it('puts a card from the hand onto the battlefield at 50, 50, pays its cost, logs nothing', () => {
    const start = withPool(table, 'p1', { G: 1, C: 1, R: 1 });
    const next = applyTableAction(start, { type: 'MOVE_CARD', cardId: 'p1-card-2', zone: 'battlefield' });
    expect(next.cards['p1-card-2']).toMatchObject({
      zone: 'battlefield',
      battlefieldX: 50,
      battlefieldY: 50,
      revealed: true,
      order: 2,
    });
    expect(next.players.p1.manaPool).toMatchObject({ G: 0, C: 0, R: 1 });
    expect(next.log).toBe(start.log);
  });

  it("uses the action's position, z-index and cost when given, and a card's earlier position otherwise", () => {
    const start = withPool(patchCard(table, 'p1-card-2', { battlefieldX: 12, battlefieldY: 34 }), 'p1', { R: 1, G: 1 });
    const placed = applyTableAction(start, {
      type: 'MOVE_CARD',
      cardId: 'p1-card-2',
      zone: 'battlefield',
      x: 70,
      zIndex: 9,
      manaCost: '{R}',
    });
    expect(placed.cards['p1-card-2']).toMatchObject({ battlefieldX: 70, battlefieldY: 34, zIndex: 9, manaCost: '{R}' });
    expect(placed.players.p1.manaPool).toMatchObject({ R: 0, G: 1 });
  });

  it.each([
    { name: 'top of the library', placement: 'top' as const, order: -1 },
    { name: 'bottom of the library', placement: 'bottom' as const, order: 2 },
    { name: 'library without placement', placement: undefined, order: 2 },
  ])('orders a card put on the $name', ({ placement, order }) => {
    const next = applyTableAction(table, { type: 'MOVE_CARD', cardId: 'p1-card-6', zone: 'library', placement });
    expect(next.cards['p1-card-6']).toMatchObject({ zone: 'library', order, revealed: false });
    expect(lastLog(next)).toBe('G0 moved to library');
  });

  it('logs a move to another zone for the owner, with the zone code', () => {
    const next = applyTableAction(table, { type: 'MOVE_CARD', cardId: 'p1-card-2', zone: 'graveyard' });
    expect(next.log.at(-1)).toEqual({ id: 2, message: 'Bear moved to graveyard', playerId: 'p1' });
    expect(next.cards['p1-card-2']).toMatchObject({ order: 1, revealed: true });
  });

  it('logs no move within the same zone', () => {
    const next = applyTableAction(table, { type: 'MOVE_CARD', cardId: 'p1-card-2', zone: 'hand' });
    expect(next.cards['p1-card-2'].order).toBe(2);
    expect(next.log).toBe(table.log);
  });

  it('returns a borrowed card to its owner and strips the control prefix when it leaves the battlefield', () => {
    const start = patchCard(table, 'p2-card-0', {
      controllerId: 'p1',
      annotation: 'Carta di P2 · shiny',
      tapped: true,
      rotation: 90,
      battlefieldX: 10,
      battlefieldY: 20,
      zIndex: 4,
      transformed: true,
      attachedTo: 'p1-card-4',
    });
    const next = applyTableAction(start, { type: 'MOVE_CARD', cardId: 'p2-card-0', zone: 'hand' });
    expect(next.cards['p2-card-0']).toMatchObject({
      controllerId: 'p2',
      annotation: 'shiny',
      tapped: false,
      rotation: 0,
      battlefieldX: null,
      battlefieldY: null,
      zIndex: 0,
      transformed: false,
      attachedTo: null,
      revealed: false,
      zone: 'hand',
    });
  });

  it('keeps battlefield state and adds the prefix while a borrowed card moves on the battlefield', () => {
    const start = patchCard(table, 'p2-card-0', {
      controllerId: 'p1',
      annotation: 'shiny',
      tapped: true,
      rotation: 90,
    });
    const next = applyTableAction(start, { type: 'MOVE_CARD', cardId: 'p2-card-0', zone: 'battlefield', x: 5, y: 6 });
    expect(next.cards['p2-card-0']).toMatchObject({
      controllerId: 'p1',
      annotation: 'Carta di P2 · shiny',
      tapped: true,
      rotation: 90,
    });
  });

  it('detaches cards attached to a card that leaves the battlefield', () => {
    const start = patchCard(table, 'p1-card-4', { attachedTo: 'p1-card-5' });
    const next = applyTableAction(start, { type: 'MOVE_CARD', cardId: 'p1-card-5', zone: 'exile' });
    expect(next.cards['p1-card-4'].attachedTo).toBeNull();
    const kept = applyTableAction(start, { type: 'MOVE_CARD', cardId: 'p1-card-5', zone: 'battlefield', x: 1, y: 1 });
    expect(kept.cards['p1-card-4'].attachedTo).toBe('p1-card-5');
  });

  it('removes a token that leaves the battlefield, with its arrows and attachments, and logs nothing', () => {
    let start = patchCard(table, 'p1-card-5', { token: true });
    start = patchCard(start, 'p1-card-4', { attachedTo: 'p1-card-5' });
    start = {
      ...start,
      selectedCardId: 'p1-card-4',
      arrows: [
        { id: 'a', from: { kind: 'card', id: 'p1-card-5' }, to: { kind: 'player', id: 'p2' } },
        { id: 'b', from: { kind: 'player', id: 'p1' }, to: { kind: 'card', id: 'p2-card-0' } },
      ],
    };
    const next = applyTableAction(start, { type: 'MOVE_CARD', cardId: 'p1-card-5', zone: 'graveyard' });
    expect(Object.hasOwn(next.cards, 'p1-card-5')).toBe(false);
    expect(Object.keys(next.cards)).toEqual(Object.keys(start.cards).filter((id) => id !== 'p1-card-5'));
    expect(next.arrows.map((a) => a.id)).toEqual(['b']);
    expect(next.cards['p1-card-4'].attachedTo).toBeNull();
    expect(next.selectedCardId).toBeNull();
    expect(next.log).toBe(start.log);
  });

  it('replaces only the moved card object and keeps every other card', () => {
    const next = applyTableAction(table, { type: 'MOVE_CARD', cardId: 'p1-card-2', zone: 'graveyard' });
    const replaced = Object.keys(table.cards).filter((id) => next.cards[id] !== table.cards[id]);
    expect(replaced).toEqual(['p1-card-2']);
    expect(Object.keys(next.cards)).toEqual(Object.keys(table.cards));
  });

  it.each([
    { name: 'a missing card', action: { cardId: 'p1-card-99', zone: 'hand' } },
    { name: 'an unknown zone', action: { cardId: 'p1-card-2', zone: 'sideboard' } },
    { name: 'a placement that is not text', action: { cardId: 'p1-card-2', zone: 'library', placement: 1 } },
    { name: 'an x that is not finite', action: { cardId: 'p1-card-2', zone: 'battlefield', x: Number.NaN } },
    { name: 'a z-index given as text', action: { cardId: 'p1-card-2', zone: 'battlefield', zIndex: '3' } },
    { name: 'a cost that is not text', action: { cardId: 'p1-card-2', zone: 'battlefield', manaCost: 3 } },
  ])('refuses $name', ({ action }) => {
    expect(applyTableAction(table, { type: 'MOVE_CARD', ...action } as never)).toBe(table);
  });

  it('logs with the name it moved under, once per move', () => {
    let state = applyTableAction(table, { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'exile' });
    state = applyTableAction(state, { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'graveyard' });
    expect(logTexts(state).slice(1)).toEqual(['L0 moved to exile', 'L0 moved to graveyard']);
  });
});
