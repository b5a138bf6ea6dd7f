import { describe, expect, it, vi } from 'vitest';
import type { CatalogCard } from '../catalog/catalogCard';
import { buildDuelSeats } from './buildDuelSeats';
import type { DraftView, DraftViewMatch } from '../draft/types';

const card = (name: string, manaCost: string, colorIdentity: string[]) =>
  ({ name, manaCost, colorIdentity }) as CatalogCard;
const catalog: Record<string, CatalogCard> = {
  'Lightning Bolt': card('Lightning Bolt', '{R}', ['R']),
  Counterspell: card('Counterspell', '{U}{U}', ['U']),
  'Izzet Charm': card('Izzet Charm', '{U}{R}', ['U', 'R']),
};
const lookupCards = vi.fn(
  async (names: readonly string[]) => new Map(names.map((name) => [name.toLowerCase(), catalog[name] ?? null])),
);

const match: DraftViewMatch = {
  id: 'D-r1-m0',
  round: 1,
  players: ['u1', 'bot-1'],
  votes: {},
  winnerId: null,
  seed: 77,
  decks: {
    u1: ['Lightning Bolt', 'Island', 'Island', 'Counterspell', 'Izzet Charm', 'Unknown Card'],
    'bot-1': ['Plains'],
  },
};
const view = {
  id: 'D',
  name: 'Night',
  engine: 'tabletop',
  players: [
    { id: 'u1', name: 'Ann', avatar: 'AN', bot: false, ready: true, poolCount: 45 },
    { id: 'bot-1', name: 'DEV 1', avatar: 'D1', bot: true, ready: true, poolCount: 45 },
  ],
} as unknown as DraftView;

describe('the seats of a duel', () => {
  it('keeps every copy of a tabletop deck with its mana cost and the colours in the order met', async () => {
    const startDraftMatch = vi.fn(async () => ({ gameId: 'D-r1-m0', engine: 'tabletop' }));
    lookupCards.mockClear();
    const table = await buildDuelSeats(view, match, { id: 'u1' }, { startDraftMatch, lookupCards });
    expect(startDraftMatch).toHaveBeenCalledWith('D', 'D-r1-m0');
    // Both players' names in one batch, so the seats wait for the card service once.
    expect(lookupCards.mock.calls).toEqual([[[...match.decks!.u1, ...match.decks!['bot-1']]]]);
    expect(table).toMatchObject({ gameId: 'D-r1-m0', seed: 77, engine: 'tabletop' });
    const [mine, theirs] = table.seats;
    expect(mine).toMatchObject({
      id: 'u1',
      name: 'Ann',
      avatar: 'AN',
      commander: '',
      local: true,
      manaColors: ['R', 'U'],
    });
    expect(mine.cards.map((entry) => entry.name)).toEqual(match.decks!.u1);
    expect(mine.cards.every((entry) => entry.quantity === 1)).toBe(true);
    expect(mine.cards[0].manaCost).toBe('{R}');
    expect(mine.cards[5].manaCost).toBe('');
    expect(theirs).toMatchObject({ id: 'bot-1', local: false });
    expect(theirs.cards).toHaveLength(1);
  });

  it('gives Forge seats no cards and leaves out a bye', async () => {
    const forgeView = { ...view, engine: 'forge' } as DraftView;
    const bye = { ...match, players: ['u1', null], decks: undefined } as DraftViewMatch;
    const table = await buildDuelSeats(
      forgeView,
      bye,
      { id: 'u1' },
      { startDraftMatch: async () => ({ gameId: 'g-9', engine: 'forge' }), lookupCards },
    );
    expect(table.engine).toBe('forge');
    expect(table.seats).toHaveLength(1);
    expect(table.seats[0].cards).toEqual([]);
  });

  it('refuses a tabletop match without decks before starting it', async () => {
    const startDraftMatch = vi.fn();
    await expect(
      buildDuelSeats(view, { ...match, decks: undefined }, { id: 'u1' }, { startDraftMatch, lookupCards }),
    ).rejects.toThrow('Your match decks are unavailable.');
    expect(startDraftMatch).not.toHaveBeenCalled();
  });
});
