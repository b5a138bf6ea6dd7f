import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { tableWith } from './fixtures';

describe('TAP_CARD and UNTAP_CARD', () => {
  const built = tableWith({ p1: { battlefield: ['Forest', 'Grizzly Bears', 'Mountain'], hand: ['Island'] }, p2: {} });
  // The deck's lands gave every colour; this pool shows green only.
  const table = {
    ...built,
    players: { ...built.players, p1: { ...built.players.p1, manaColors: ['G' as const, 'C' as const] } },
  };
  it.each([
    { name: 'taps a basic land and adds its mana', id: 'p1-card-0', green: 1, red: 0 },
    { name: 'taps a creature, no mana', id: 'p1-card-1', green: 0, red: 0 },
    { name: 'taps a land whose colour the pool lacks, no mana', id: 'p1-card-2', green: 0, red: 0 },
  ])('$name', ({ id, green, red }) => {
    const next = applyTableAction(table, { type: 'TAP_CARD', cardId: id });
    expect(next.cards[id]).toMatchObject({ tapped: true, rotation: 90 });
    expect(next.players.p1.manaPool).toMatchObject({ G: green, R: red });
  });

  it('adds mana only on the tap that turns the land sideways', () => {
    const once = applyTableAction(table, { type: 'TAP_CARD', cardId: 'p1-card-0' });
    expect(applyTableAction(once, { type: 'TAP_CARD', cardId: 'p1-card-0' })).toBe(once);
    const untapped = applyTableAction(once, { type: 'UNTAP_CARD', cardId: 'p1-card-0' });
    expect(untapped.cards['p1-card-0']).toMatchObject({ tapped: false, rotation: 0 });
    expect(applyTableAction(untapped, { type: 'TAP_CARD', cardId: 'p1-card-0' }).players.p1.manaPool.G).toBe(2);
  });

  it.each(['p1-card-3', 'p1-card-9', '__proto__', 12])('refuses %s (off the battlefield or not a card)', (cardId) => {
    expect(applyTableAction(table, { type: 'TAP_CARD', cardId } as never)).toBe(table);
    expect(applyTableAction(table, { type: 'UNTAP_CARD', cardId } as never)).toBe(table);
  });

  it('UNTAP_ALL untaps what the player controls and nothing else', () => {
    let state = applyTableAction(table, { type: 'TAP_CARD', cardId: 'p1-card-0' });
    state = applyTableAction(state, { type: 'TAP_CARD', cardId: 'p1-card-1' });
    const next = applyTableAction(state, { type: 'UNTAP_ALL', playerId: 'p1' });
    expect(next.cards['p1-card-0']).toMatchObject({ tapped: false, rotation: 0 });
    expect(next.cards['p1-card-1']).toMatchObject({ tapped: false, rotation: 0 });
    expect(next.cards['p1-card-2']).toBe(state.cards['p1-card-2']);
    expect(next.players.p1.manaPool.G).toBe(1);
    expect(next.phase).toBe(state.phase);
  });
});
