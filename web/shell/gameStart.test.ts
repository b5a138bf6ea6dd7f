import { describe, expect, it, vi } from 'vitest';
import type { Deck, Lobby, LobbySeat } from '../platform/records';
import { lobbyGame, type CardFacts } from './gameStart';

const seat = (userId: string, fields: Partial<LobbySeat> = {}): LobbySeat => ({
  id: `seat-${userId}`,
  userId,
  displayName: userId.toUpperCase(),
  avatar: 'A',
  deckId: null,
  deckName: null,
  commander: null,
  ready: true,
  host: false,
  bot: false,
  ...fields,
});
const lobbyWith = (players: LobbySeat[], fields: Partial<Lobby> = {}): Lobby => ({
  id: 'lobby-1',
  code: 'ABC123',
  name: 'Night',
  hostId: 'me',
  format: 'Commander',
  privacy: 'private',
  maxPlayers: 4,
  spectatorsAllowed: true,
  startingLife: 30,
  password: '',
  description: '',
  tags: [],
  status: 'in-game',
  players,
  messages: [],
  createdAt: 0,
  gameSeed: 77,
  ...fields,
});
const myDeck = (id: string, commander: string, names: string[]): Deck => ({
  id,
  ownerId: 'me',
  name: id,
  format: 'Commander',
  commander,
  cards: names.map((name) => ({ name, quantity: 1 })),
  updatedAt: 0,
});
const catalog: Record<string, CardFacts> = {
  "atraxa, praetors' voice": { manaCost: '{G}{W}{U}{B}', colorIdentity: ['B', 'G', 'U', 'W'] },
  'sol ring': { manaCost: '{1}', colorIdentity: [] },
  'lathril, blade of the elves': { manaCost: '{2}{B}{G}', colorIdentity: ['B', 'G'] },
};
const lookup = () =>
  vi.fn(
    async (names: readonly string[]) => new Map(names.map((n) => [n.toLowerCase(), catalog[n.toLowerCase()] ?? null])),
  );

describe('lobbyGame on the tabletop', () => {
  it('builds seats in lobby order with one lookup of every distinct name', async () => {
    const lookupCards = lookup();
    const lobby = lobbyWith([
      seat('me', { deckId: 'deck-2' }),
      seat('bot-1', { bot: true, commander: 'Lathril, Blade of the Elves', username: 'nia' }),
      seat('ann', { commander: 'Mystery Commander', cards: [{ name: 'sol ring', quantity: 1 }] }),
    ]);
    const decks = [
      myDeck('deck-1', 'Other', ['Island']),
      myDeck('deck-2', "Atraxa, Praetors' Voice", ['Sol Ring', 'Forest']),
    ];
    const game = await lobbyGame(lobby, 'me', decks, false, lookupCards);

    expect(lookupCards).toHaveBeenCalledTimes(1);
    expect(lookupCards.mock.calls[0][0]).toEqual([
      "Atraxa, Praetors' Voice",
      'Sol Ring',
      'Forest',
      'Lathril, Blade of the Elves',
      'Swamp',
      'Mystery Commander',
    ]);
    expect(game).toMatchObject({
      startingLife: 30,
      lobbyName: 'Night',
      gameId: 'lobby-1',
      seed: 77,
      engine: 'tabletop',
      leagueEligible: false,
    });
    const [mine, bot, ann] = game.players;
    expect(mine).toMatchObject({
      id: 'me',
      local: true,
      commander: "Atraxa, Praetors' Voice",
      commanderManaCost: '{G}{W}{U}{B}',
      manaColors: ['W', 'U', 'B', 'G'],
    });
    expect(mine.cards).toEqual([
      { name: 'Sol Ring', quantity: 1, manaCost: '{1}' },
      { name: 'Forest', quantity: 1, manaCost: '' },
    ]);
    expect(bot.cards).toEqual([
      { name: 'Swamp', quantity: 50, manaCost: '' },
      { name: 'Forest', quantity: 49, manaCost: '' },
    ]);
    expect(bot).toMatchObject({ local: false, manaColors: ['B', 'G'] });
    // An unknown commander still starts, without cost or colours.
    expect(ann).toMatchObject({
      commander: 'Mystery Commander',
      commanderManaCost: '',
      manaColors: [],
      cards: [{ name: 'sol ring', quantity: 1, manaCost: '{1}' }],
    });
  });

  it('falls back to my first deck, and names an unknown commander', async () => {
    const game = await lobbyGame(
      lobbyWith([seat('me', { deckId: 'gone' }), seat('ann')]),
      'me',
      [myDeck('deck-1', 'Sol Ring', ['Island'])],
      false,
      lookup(),
    );
    expect(game.players[0]).toMatchObject({
      commander: 'Sol Ring',
      cards: [{ name: 'Island', quantity: 1, manaCost: '' }],
    });
    expect(game.players[1]).toMatchObject({ commander: 'Unknown Commander', cards: [] });
  });

  it('online builds from the lobby alone and adds no catalog data, so every client agrees', async () => {
    const lobby = lobbyWith([
      seat('me', { deckId: 'deck-1' }),
      seat('ann', { commander: "Atraxa, Praetors' Voice", cards: [{ name: 'Sol Ring', quantity: 1 }] }),
    ]);
    const lookupMine = lookup();
    const mine = await lobbyGame(lobby, 'me', [myDeck('deck-1', 'X', ['Island'])], true, lookupMine);
    const theirs = await lobbyGame(lobby, 'ann', [], true, lookup());
    expect(lookupMine).not.toHaveBeenCalled();
    expect(mine.players[0].cards).toEqual([]);
    expect(mine.players.map(({ local: _l, ...rest }) => rest)).toEqual(
      theirs.players.map(({ local: _l, ...rest }) => rest),
    );
    expect(mine.players[1]).toMatchObject({
      commanderManaCost: '',
      manaColors: [],
      cards: [{ name: 'Sol Ring', quantity: 1, manaCost: '' }],
    });
  });

  it.each([
    {
      name: 'an entry of 251 copies',
      cards: [{ name: 'Relentless Rats', quantity: 251 }],
      text: 'Relentless Rats: at most 250 copies of one card are allowed.',
    },
    {
      name: 'a deck of 1,001 cards',
      cards: [200, 200, 200, 200, 201].map((quantity, i) => ({ name: `Card ${i}`, quantity })),
      text: 'A deck may hold at most 1,000 cards; this one holds 1001.',
    },
  ])('refuses $name at start', async ({ cards, text }) => {
    await expect(lobbyGame(lobbyWith([seat('me'), seat('ann', { cards })]), 'me', [], true, lookup())).rejects.toThrow(
      text,
    );
  });

  it('ignores hostile entries and a missing seed', async () => {
    const cards = [
      { name: 'Sol Ring', quantity: 1 },
      { name: 7, quantity: 1 },
      null,
      { name: 'Forest', quantity: 'x' },
    ] as never;
    const game = await lobbyGame(lobbyWith([seat('me', { cards })], { gameSeed: undefined }), 'me', [], true, lookup());
    expect(game.seed).toBe(1);
    expect(game.players[0].cards).toEqual([{ name: 'Sol Ring', quantity: 1, manaCost: '' }]);
  });
});

describe('lobbyGame with Forge', () => {
  it('builds card-less seats, life 40, seed 1, with the league flag', async () => {
    const lookupCards = lookup();
    const game = await lobbyGame(
      lobbyWith([seat('me', { commander: 'Atraxa' }), seat('ann')], { engine: 'forge', leagueEligible: true }),
      'me',
      [],
      true,
      lookupCards,
    );
    expect(lookupCards).not.toHaveBeenCalled();
    expect(game).toMatchObject({ startingLife: 40, seed: 1, engine: 'forge', leagueEligible: true });
    expect(game.players).toEqual([
      { id: 'me', name: 'ME', avatar: 'A', avatarImage: undefined, commander: 'Atraxa', local: true, cards: [] },
      { id: 'ann', name: 'ANN', avatar: 'A', avatarImage: undefined, commander: '', local: false, cards: [] },
    ]);
  });
});
