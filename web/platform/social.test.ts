import { describe, expect, it } from 'vitest';
import { TableClosedError } from './errors';
import { createPlatform } from './createPlatform';
import { loadPlatformData, savePlatformData } from './platformData';
import { fakeEnvironment } from './testing/fakeEnvironment';

async function people() {
  const fake = fakeEnvironment();
  const platform = createPlatform(fake.env);
  const bob = await platform.registerAccount('b@x.io', 'bob', 'Bob', 'password1');
  const ann = await platform.registerAccount('a@x.io', 'ann', 'Ann', 'password1');
  const data = loadPlatformData(fake.env);
  data.directory.push(...Array.from({ length: 10 }, (_, i) => ({ id: `user-d${i}`, username: `Bobby${i}` })));
  savePlatformData(fake.env, data);
  return { ...fake, platform, ann, bob };
}

describe('invites', () => {
  it('invites a friend once and lists it with its lobby and sender', async () => {
    const { platform, ann, bob, advance, now } = await people();
    const lobby = await platform.createLobby(ann, {
      name: 'T',
      format: 'Modern',
      privacy: 'private',
      maxPlayers: 2,
      spectatorsAllowed: false,
      startingLife: 20,
      password: '',
      description: '',
      bracket: 1,
    });
    advance(500);
    await platform.inviteToLobby(lobby.id, ann.id, bob.id);
    await platform.inviteToLobby(lobby.id, ann.id, bob.id);
    const invites = await platform.pendingInvites(bob.id);
    expect(invites).toHaveLength(1);
    expect(invites[0]).toMatchObject({
      invite: { lobbyId: lobby.id, fromId: ann.id, toId: bob.id },
      lobby: { id: lobby.id },
      from: { id: ann.id },
    });
    expect(invites[0].from).not.toHaveProperty('passwordHash');
    expect((await platform.getLobby(lobby.id))!.lastActivityAt).toBe(now());
    expect(await platform.pendingInvites(ann.id)).toEqual([]);
  });

  it('refuses an invite to a lobby that is gone in local play', async () => {
    const { platform, ann, bob } = await people();
    await expect(platform.inviteToLobby('lobby-gone', ann.id, bob.id)).rejects.toBeInstanceOf(TableClosedError);
  });
});

describe('friends', () => {
  it('asks once in either direction, accepts, and lists friends and requests', async () => {
    const { platform, ann, bob } = await people();
    expect(await platform.requestFriendship(ann.id, bob.id)).toBe(true);
    expect(await platform.requestFriendship(bob.id, ann.id)).toBe(false);
    expect(await platform.requestFriendship('user-d1', bob.id)).toBe(true);
    const pending = await platform.friendsOf(bob.id);
    expect(pending.friends).toEqual([]);
    expect(pending.requests.map((r) => r.from?.id)).toEqual([ann.id, 'user-d1']);
    await platform.answerFriendship(pending.requests[0].friendship.id, true);
    await platform.answerFriendship(pending.requests[1].friendship.id, false);
    await platform.answerFriendship('friend-unknown', true);
    expect((await platform.friendsOf(bob.id)).friends.map((p) => p.id)).toEqual([ann.id]);
    expect((await platform.friendsOf(ann.id)).friends.map((p) => p.id)).toEqual([bob.id]);
    expect((await platform.friendsOf(bob.id)).requests).toEqual([]);
  });

  it.each([
    {
      name: 'directory first, at most 8',
      query: '  BOB ',
      own: 'user-x',
      ids: [0, 1, 2, 3, 4, 5, 6, 7].map((i) => `user-d${i}`),
    },
    { name: 'an account', query: 'ann', own: 'user-x', ids: ['ann'] },
    { name: 'never the searcher', query: 'ann', own: 'ann', ids: [] },
    { name: 'nothing for a blank query', query: '   ', own: 'user-x', ids: [] },
  ])('searches people: $name', async ({ query, own, ids }) => {
    const { platform, ann } = await people();
    const found = await platform.searchPeople(query, own === 'ann' ? ann.id : own);
    expect(found.map((p) => (p.id === ann.id ? 'ann' : p.id))).toEqual(ids);
  });
});
