import { afterEach, describe, expect, it } from 'vitest';
import { TableClosedError } from './errors';
import { botLibrary, botSeat } from './lobbyRules';
import { createPlatform } from './createPlatform';
import type { Deck, Lobby, LobbySettings } from './records';
import { fakeEnvironment } from './testing/fakeEnvironment';
import { MODES, playground } from './testing/playground';

const SETTINGS: LobbySettings = {
  name: '  Friday table ',
  format: 'Commander',
  privacy: 'public',
  maxPlayers: 2,
  spectatorsAllowed: true,
  startingLife: 40,
  password: '',
  description: ' casual ',
  bracket: 2,
};

const DECK: Pick<Deck, 'id' | 'name' | 'commander' | 'cards'> = {
  id: 'deck-1',
  name: 'Elves',
  commander: 'Lathril, Blade of the Elves',
  cards: [{ name: 'Forest', quantity: 99 }],
};

describe.each(MODES)('lobby rules (%s)', (mode) => {
  let world: Awaited<ReturnType<typeof playground>>;
  afterEach(async () => world?.close());

  /** Alice hosts; Bob and Carol are registered but not seated. */
  async function hosted(settings: Partial<LobbySettings> = {}) {
    world = await playground(mode);
    const alice = await world.register('alice');
    const bob = await world.register('bob');
    const carol = await world.register('carol');
    const lobby = await (await world.as('alice')).createLobby(alice, { ...SETTINGS, ...settings });
    return { alice, bob, carol, lobby };
  }

  it('creates a waiting lobby with its host seated and fixed tags', async () => {
    const { alice, lobby } = await hosted({ privacy: 'private' });
    expect(lobby).toMatchObject({
      name: 'Friday table',
      description: 'casual',
      hostId: alice.id,
      status: 'waiting',
      tags: ['Commander', 'Bracket 2', 'Invite only'],
      maxPlayers: 2,
      startingLife: 40,
    });
    expect(lobby.code).toMatch(/^[0-9A-F]{6}$/);
    expect(lobby.messages.map((m) => [m.author, m.text])).toEqual([
      ['Quillmere', 'Lobby created. Choose a deck and ready up.'],
    ]);
    expect(lobby.players).toHaveLength(1);
    expect(lobby.players[0]).toMatchObject({
      userId: alice.id,
      username: 'alice',
      displayName: 'Alice',
      host: true,
      bot: false,
      ready: false,
      deckId: null,
      deckName: null,
      commander: null,
    });
    const alicePlatform = await world.as('alice');
    await expect(alicePlatform.createLobby(alice, { ...SETTINGS, name: '   ' })).rejects.toThrow(
      'Lobby name is required.',
    );
  });

  it('lists public waiting lobbies and finds a lobby by a code typed loosely', async () => {
    const { lobby } = await hosted();
    const bob = await world.as('bob');
    expect((await bob.listPublicLobbies()).map((l) => l.id)).toEqual([lobby.id]);
    expect((await bob.findLobbyByCode(` ${lobby.code.toLowerCase()}  `)).id).toBe(lobby.id);
    await expect(bob.findLobbyByCode('ZZZZZZ')).rejects.toThrow('Lobby code not found.');
    expect(await bob.getLobby('lobby-none')).toBeNull();
  });

  it('checks the password first, seats once and refuses a full lobby', async () => {
    const { lobby } = await hosted({ password: 'sesame' });
    const bob = await world.as('bob');
    await expect(bob.joinLobby(lobby.id, {} as never, 'wrong')).rejects.toThrow('Lobby password is incorrect.');
    await bob.joinLobby(lobby.id, {} as never, 'sesame');
    const again = await bob.joinLobby(lobby.id, {} as never, 'sesame');
    expect(again.players.map((s) => s.username)).toEqual(['alice', 'bob']);
    await expect(bob.joinLobby(lobby.id, {} as never, 'nope')).rejects.toThrow('Lobby password is incorrect.');
    const carol = await world.as('carol');
    await expect(carol.joinLobby(lobby.id, {} as never, 'sesame')).rejects.toThrow('This lobby is full.');
  });

  it('seats a ready bot and refuses one when every seat is taken', async () => {
    const { lobby } = await hosted();
    const alice = await world.as('alice');
    const withBot = await alice.lobbyAction(lobby.id, 'add-bot');
    expect(withBot.players[1]).toMatchObject({
      userId: 'bot-1',
      username: 'miravale',
      displayName: 'Mira Vale',
      avatar: 'MI',
      deckId: 'bot-deck-1',
      deckName: "Mira Vale's Commander deck",
      commander: 'Muldrotha, the Gravetide',
      ready: true,
      host: false,
      bot: true,
    });
    await expect(alice.lobbyAction(lobby.id, 'add-bot')).rejects.toThrow('Every player slot is occupied.');
  });

  it('clears Ready when a deck is chosen and wants a deck before Ready', async () => {
    const { lobby } = await hosted();
    const carol = await world.as('carol');
    await expect(carol.lobbyAction(lobby.id, 'deck', { deck: DECK })).rejects.toThrow('You are not in this lobby.');
    await expect(carol.lobbyAction(lobby.id, 'ready', { ready: true })).rejects.toThrow(
      'Choose a deck before becoming ready.',
    );
    const alice = await world.as('alice');
    await expect(alice.lobbyAction(lobby.id, 'ready', { ready: true })).rejects.toThrow(
      'Choose a deck before becoming ready.',
    );
    await alice.lobbyAction(lobby.id, 'deck', { deck: DECK });
    expect((await alice.lobbyAction(lobby.id, 'ready', { ready: true })).players[0].ready).toBe(true);
    const seat = (await alice.lobbyAction(lobby.id, 'deck', { deck: { ...DECK, name: 'Elves II' } })).players[0];
    expect(seat).toMatchObject({
      deckId: 'deck-1',
      deckName: 'Elves II',
      commander: DECK.commander,
      cards: DECK.cards,
      ready: false,
    });
  });

  it('posts trimmed messages and ignores blank ones', async () => {
    const { lobby } = await hosted();
    const alice = await world.as('alice');
    await alice.lobbyAction(lobby.id, 'message', { author: 'Alice', text: '   ' });
    const after = await alice.lobbyAction(lobby.id, 'message', { author: 'Alice', text: '  hello  ' });
    expect(after.messages.map((m) => [m.author, m.text])).toEqual([
      ['Quillmere', 'Lobby created. Choose a deck and ready up.'],
      ['Alice', 'hello'],
    ]);
  });

  it('lets only the host change settings, kick and start', async () => {
    const { lobby } = await hosted();
    const bob = await world.as('bob');
    await bob.joinLobby(lobby.id, {} as never, '');
    await expect(bob.lobbyAction(lobby.id, 'settings', { patch: { bracket: 5 } })).rejects.toThrow(
      'Only the host can change lobby settings.',
    );
    await expect(bob.lobbyAction(lobby.id, 'kick', { playerId: lobby.players[0].id })).rejects.toThrow(
      'Only the host can remove players.',
    );
    await expect(bob.lobbyAction(lobby.id, 'start')).rejects.toThrow('Only the host can start the game.');
    const alice = await world.as('alice');
    const changed = await alice.lobbyAction(lobby.id, 'settings', {
      patch: { bracket: 5, privacy: 'private', name: 'Renamed' },
    });
    expect(changed).toMatchObject({
      bracket: 5,
      privacy: 'private',
      name: 'Renamed',
      tags: ['Commander', 'Bracket 2', 'Open'],
    });
    const kickHost = await alice.lobbyAction(lobby.id, 'kick', { playerId: lobby.players[0].id });
    expect(kickHost.players).toHaveLength(2);
    const kicked = await alice.lobbyAction(lobby.id, 'kick', { playerId: kickHost.players[1].id });
    expect(kicked.players.map((s) => s.username)).toEqual(['alice']);
  });

  it('starts only when every seat is filled and ready', async () => {
    const { lobby } = await hosted({ maxPlayers: 4 });
    const alice = await world.as('alice');
    await alice.lobbyAction(lobby.id, 'deck', { deck: DECK });
    await alice.lobbyAction(lobby.id, 'ready', { ready: true });
    await alice.lobbyAction(lobby.id, 'add-bot');
    await alice.lobbyAction(lobby.id, 'add-bot');
    await expect(alice.lobbyAction(lobby.id, 'start')).rejects.toThrow(
      'Fill every seat and make sure every player is ready.',
    );
    const bob = await world.as('bob');
    await bob.joinLobby(lobby.id, {} as never);
    await expect((await world.as('alice')).lobbyAction(lobby.id, 'start')).rejects.toThrow(
      'Fill every seat and make sure every player is ready.',
    );
    await (await world.as('bob')).lobbyAction(lobby.id, 'deck', { deck: DECK });
    await (await world.as('bob')).lobbyAction(lobby.id, 'ready', { ready: true });
    const started = await (await world.as('alice')).lobbyAction(lobby.id, 'start');
    expect(started.status).toBe('in-game');
    expect(started.gameSeed).toBeGreaterThan(0);
    expect(started.players.map((s) => s.displayName)).toEqual(['Alice', 'Mira Vale', 'Orin', 'Bob']);
  });

  it('frees a seat when a guest leaves and ends the lobby when the host leaves', async () => {
    const { lobby, bob: bobUser, alice: aliceUser } = await hosted();
    const bob = await world.as('bob');
    await bob.joinLobby(lobby.id, {} as never);
    await bob.leaveLobby(lobby.id, bobUser.id);
    expect((await bob.getLobby(lobby.id))!.players.map((s) => s.username)).toEqual(['alice']);
    const alice = await world.as('alice');
    await alice.leaveLobby(lobby.id, aliceUser.id);
    expect(await alice.getLobby(lobby.id)).toBeNull();
    const error = await alice.lobbyAction(lobby.id, 'add-bot').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TableClosedError);
    expect((error as Error).message).toBe(
      'This table is closed. Tables close after 5 minutes without player activity.',
    );
  });

  it.each([
    { action: 'settings', fields: { patch: { name: { text: 'x' } } }, field: 'patch.name' },
    { action: 'settings', fields: { patch: { maxPlayers: 'many' } }, field: 'patch.maxPlayers' },
    { action: 'deck', fields: { deck: { ...DECK, name: { text: 'x' } } }, field: 'deck.name' },
    { action: 'deck', fields: { deck: { ...DECK, commander: ['Ezuri'] } }, field: 'deck.commander' },
  ])(
    'refuses a $action action whose $field is of the wrong kind and keeps the lobby',
    async ({ action, fields, field }) => {
      const { alice, lobby } = await hosted();
      const host = await world.as('alice');
      await expect(
        host.lobbyAction(lobby.id, action, { hostId: alice.id, userId: alice.id, ...fields }),
      ).rejects.toThrow(`Lobby field "${field}" is not valid.`);
      expect(await host.getLobby(lobby.id)).toMatchObject({
        name: 'Friday table',
        maxPlayers: 2,
        players: [{ deckName: null, commander: null }],
      });
    },
  );
});

describe('local lobbies', () => {
  async function local() {
    const fake = fakeEnvironment();
    const platform = createPlatform(fake.env);
    const bob = await platform.registerAccount('b@x.io', 'bob', 'Bob', 'password1');
    const alice = await platform.registerAccount('a@x.io', 'alice', 'Alice', 'password1');
    const lobby = await platform.createLobby(alice, { ...SETTINGS, maxPlayers: 4 });
    return { ...fake, platform, alice, bob, lobby };
  }

  it('acts as the signed-in user, whoever the arguments name', async () => {
    const { platform, alice, bob, lobby } = await local();
    await platform.signIn('bob', 'password1');
    await expect(platform.lobbyAction(lobby.id, 'start', { hostId: alice.id })).rejects.toThrow(
      'Only the host can start the game.',
    );
    const joined = await platform.joinLobby(lobby.id, alice);
    expect(joined.players.map((s) => s.userId)).toEqual([alice.id, bob.id]);
    await platform.leaveLobby(lobby.id, alice.id);
    expect((await platform.getLobby(lobby.id))!.players.map((s) => s.userId)).toEqual([alice.id]);
    const own = await platform.createLobby(alice, SETTINGS);
    expect(own.hostId).toBe(bob.id);
    platform.signOut();
    await expect(platform.lobbyAction(lobby.id, 'add-bot')).rejects.toThrow('Sign in to continue.');
  });

  it.each(['join', 'leave', 'recover', 'dance'])('refuses the action "%s"', async (action) => {
    const { platform, lobby } = await local();
    await expect(platform.lobbyAction(lobby.id, action)).rejects.toThrow('Unknown lobby action.');
  });

  it('stamps activity on every change, even one that adds nothing, but not on leaving', async () => {
    const { platform, lobby, advance, now, bob } = await local();
    advance(1_000);
    expect((await platform.lobbyAction(lobby.id, 'message', { text: ' ' })).lastActivityAt).toBe(now());
    advance(1_000);
    expect((await platform.lobbyAction(lobby.id, 'kick', { playerId: lobby.players[0].id })).lastActivityAt).toBe(
      now(),
    );
    advance(1_000);
    await platform.touchLobby(lobby.id);
    expect((await platform.getLobby(lobby.id))!.lastActivityAt).toBe(now());
    await platform.signIn('bob', 'password1');
    await platform.joinLobby(lobby.id, bob);
    const stamp = now();
    advance(1_000);
    await platform.leaveLobby(lobby.id, bob.id);
    expect((await platform.getLobby(lobby.id))!.lastActivityAt).toBe(stamp);
  });

  it('forgets a lobby idle for five minutes, and a touch then fails', async () => {
    const { platform, lobby, advance } = await local();
    await platform.touchLobby(lobby.id);
    advance(299_999);
    await platform.touchLobby(lobby.id);
    advance(300_000);
    expect(await platform.getLobby(lobby.id)).toBeNull();
    await expect(platform.touchLobby(lobby.id)).rejects.toBeInstanceOf(TableClosedError);
  });

  it('draws a game seed that is never 0', async () => {
    const { platform, lobby, queueRandom } = await local();
    await platform.lobbyAction(lobby.id, 'deck', { deck: DECK });
    await platform.lobbyAction(lobby.id, 'ready', { ready: true });
    for (let i = 0; i < 3; i += 1) await platform.lobbyAction(lobby.id, 'add-bot');
    queueRandom(0);
    expect((await platform.lobbyAction(lobby.id, 'start')).gameSeed).toBe(1);
  });

  it('gives a bot added after a kick an id no remaining seat holds', async () => {
    const { platform, lobby } = await local();
    await platform.lobbyAction(lobby.id, 'add-bot');
    const two = await platform.lobbyAction(lobby.id, 'add-bot');
    expect(two.players.map((s) => s.userId).slice(1)).toEqual(['bot-1', 'bot-2']);
    await platform.lobbyAction(lobby.id, 'kick', { playerId: two.players[1].id });
    const after = await platform.lobbyAction(lobby.id, 'add-bot');
    expect(after.players.map((s) => s.userId).slice(1)).toEqual(['bot-2', 'bot-3']);
    expect(after.players[2]).toMatchObject({ displayName: 'Orin', deckId: 'bot-deck-3' });
  });
});

describe('bots', () => {
  const lobbyOf = (seats: number) =>
    ({ players: Array.from({ length: seats }, (_, i) => ({ userId: `user-${i}` })) }) as Lobby;
  const ctx = { now: 0, randomUUID: () => 'u', randomUint32: () => 1 };

  it.each([
    { seats: 0, name: 'Mira Vale', commander: 'Muldrotha, the Gravetide', user: 'bot-0', username: 'miravale' },
    { seats: 1, name: 'Mira Vale', commander: 'Muldrotha, the Gravetide', user: 'bot-1', username: 'miravale' },
    { seats: 2, name: 'Orin', commander: 'Isshin, Two Heavens as One', user: 'bot-2', username: 'orin' },
    { seats: 3, name: 'Nia', commander: 'Lathril, Blade of the Elves', user: 'bot-3', username: 'nia' },
    { seats: 4, name: 'Player 5', commander: "Atraxa, Praetors' Voice", user: 'bot-4', username: 'player5' },
    { seats: 6, name: 'Player 7', commander: "Atraxa, Praetors' Voice", user: 'bot-6', username: 'player7' },
  ])('after $seats seats comes $name', ({ seats, name, commander, user, username }) => {
    expect(botSeat(lobbyOf(seats), ctx)).toMatchObject({
      userId: user,
      username,
      displayName: name,
      avatar: name.slice(0, 2).toUpperCase(),
      commander,
      deckName: `${name}'s Commander deck`,
    });
  });

  it.each([
    {
      commander: 'Muldrotha, the Gravetide',
      lands: [
        ['Island', 33],
        ['Swamp', 33],
        ['Forest', 33],
      ],
    },
    {
      commander: 'Isshin, Two Heavens as One',
      lands: [
        ['Plains', 33],
        ['Swamp', 33],
        ['Mountain', 33],
      ],
    },
    {
      commander: 'Lathril, Blade of the Elves',
      lands: [
        ['Swamp', 50],
        ['Forest', 49],
      ],
    },
    { commander: "Atraxa, Praetors' Voice", lands: [['Wastes', 99]] },
    { commander: 'Sol Ring', lands: [['Wastes', 99]] },
  ])('botLibrary of $commander', ({ commander, lands }) => {
    expect(botLibrary(commander).map((e) => [e.name, e.quantity])).toEqual(lands);
  });
});
