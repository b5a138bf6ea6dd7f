import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { lastLog, tableWith } from './fixtures';

const table = tableWith({ p1: { battlefield: ['Aura', 'Bear', 'Cat'], hand: ['Sword'] }, p2: {} });
const attach = (state: typeof table, cardId: string, targetCardId: string | null) =>
  applyTableAction(state, { type: 'ATTACH_CARD', cardId, targetCardId });

describe('ATTACH_CARD', () => {
  it('attaches and unattaches with a log line for the owner', () => {
    const on = attach(table, 'p1-card-0', 'p1-card-1');
    expect(on.cards['p1-card-0'].attachedTo).toBe('p1-card-1');
    expect(lastLog(on)).toBe('Aura attached to Bear');
    const off = attach(on, 'p1-card-0', null);
    expect(off.cards['p1-card-0'].attachedTo).toBeNull();
    expect(lastLog(off)).toBe('Aura unattached');
  });

  it.each([
    { name: 'a card to itself', setup: [] as [string, string][], cardId: 'p1-card-0', target: 'p1-card-0' },
    {
      name: 'A to B while B is attached to A',
      setup: [['p1-card-1', 'p1-card-0']] as [string, string][],
      cardId: 'p1-card-0',
      target: 'p1-card-1',
    },
    {
      name: 'a longer loop',
      setup: [
        ['p1-card-1', 'p1-card-2'],
        ['p1-card-2', 'p1-card-0'],
      ] as [string, string][],
      cardId: 'p1-card-0',
      target: 'p1-card-1',
    },
    { name: 'a card from the hand', setup: [], cardId: 'p1-card-3', target: 'p1-card-1' },
    { name: 'a target in the hand', setup: [], cardId: 'p1-card-0', target: 'p1-card-3' },
    { name: 'a missing target', setup: [], cardId: 'p1-card-0', target: 'p1-card-9' },
  ])('refuses $name', ({ setup, cardId, target }) => {
    let state = table;
    for (const [from, to] of setup) state = attach(state, from, to);
    expect(attach(state, cardId, target)).toBe(state);
  });

  it('refuses an absent target field rather than unattaching', () => {
    const on = attach(table, 'p1-card-0', 'p1-card-1');
    expect(applyTableAction(on, { type: 'ATTACH_CARD', cardId: 'p1-card-0' } as never)).toBe(on);
  });

  it('stops walking at a link that was already passed even when it does not lead back', () => {
    // A loop among other cards that never reaches the attaching card.
    const looped = {
      ...table,
      cards: {
        ...table.cards,
        'p1-card-1': { ...table.cards['p1-card-1'], attachedTo: 'p1-card-2' },
        'p1-card-2': { ...table.cards['p1-card-2'], attachedTo: 'p1-card-1' },
      },
    };
    expect(attach(looped, 'p1-card-0', 'p1-card-1')).toBe(looped);
  });
});
