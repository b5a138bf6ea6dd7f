import { describe, expect, it } from 'vitest';
import { loadPlatformData, readPlatformDocument } from './platformData';
import {
  readDeck,
  readFriendship,
  readLobby,
  readLobbyInvite,
  readRecords,
  readUserAccount,
  readUserProfile,
} from './readers';
import { PLATFORM_KEY } from './storage';
import { playground } from './testing/playground';

/** What the readers make of the stored text when it is parsed afresh. */
function coldRead(text: string) {
  const raw = JSON.parse(text);
  return {
    accounts: readRecords(raw.accounts, readUserAccount),
    directory: readRecords(raw.directory, readUserProfile),
    friendships: readRecords(raw.friendships, readFriendship),
    decks: readRecords(raw.decks, readDeck),
    lobbies: readRecords(raw.lobbies, readLobby),
    invites: readRecords(raw.invites, readLobbyInvite),
  };
}

const SETTINGS = {
  name: 'Table',
  format: 'Commander',
  privacy: 'public',
  maxPlayers: 4,
  spectatorsAllowed: false,
  startingLife: 40,
  password: '',
  description: '',
  bracket: 3,
} as const;
const DECK = { id: 'deck-1', name: 'Elves', commander: 'Lathril', cards: [{ name: 'Forest', quantity: 99 }] };

describe('the store reads each stored text once', () => {
  it('answers after every change what a fresh parse of the written text gives', async () => {
    const world = await playground('local');
    const alice = await world.register('alice');
    const bob = await world.register('bob');
    const storage = world.device.env.storage;
    const host = await world.as('alice');
    const lobby = await host.createLobby(alice, SETTINGS);
    const steps: Array<() => Promise<unknown>> = [
      () => host.lobbyAction(lobby.id, 'add-bot'),
      () => host.lobbyAction(lobby.id, 'deck', { deck: DECK }),
      () => host.lobbyAction(lobby.id, 'settings', { patch: { name: 'Renamed', maxPlayers: 3 } }),
      () => host.lobbyAction(lobby.id, 'message', { text: '<b>hi</b>' }),
      () => host.touchLobby(lobby.id),
      async () => (await world.as('bob')).joinLobby(lobby.id, bob),
      async () => (await world.as('bob')).leaveLobby(lobby.id, bob.id),
      async () => (await world.as('alice')).leaveLobby(lobby.id, alice.id),
    ];
    for (const step of steps) {
      await step();
      const text = storage.getItem(PLATFORM_KEY)!;
      expect(readPlatformDocument(world.device.env)).toEqual(coldRead(text));
      // A copy of the text, as another read of real storage gives, finds the same document.
      storage.setItem(PLATFORM_KEY, text.slice(0, 1) + text.slice(1));
      expect(loadPlatformData(world.device.env)).toEqual(coldRead(text));
    }
  });

  it('reads a text another window wrote, and hands out copies that do not change the stored records', async () => {
    const world = await playground('local');
    const alice = await world.register('alice');
    const host = await world.as('alice');
    const lobby = await host.createLobby(alice, SETTINGS);
    const storage = world.device.env.storage;

    const handed = (await host.getLobby(lobby.id))!;
    handed.name = 'Changed by a caller';
    handed.players.length = 0;
    (await host.listPublicLobbies())[0].tags.push('x');
    loadPlatformData(world.device.env).lobbies[0].name = 'Changed too';
    expect(await host.getLobby(lobby.id)).toEqual(lobby);
    expect(Object.isFrozen(readPlatformDocument(world.device.env).lobbies[0].players[0])).toBe(true);

    const other = JSON.parse(storage.getItem(PLATFORM_KEY)!);
    other.lobbies[0].name = { text: 'from another window' };
    storage.setItem(PLATFORM_KEY, JSON.stringify(other));
    expect((await host.getLobby(lobby.id))!.name).toBe('');
  });
});
