import { describe, expect, it } from 'vitest';
import { emptyPlatformData, loadPlatformData } from './platformData';
import type { Lobby, PlatformData } from './records';
import { localTableKey, PLATFORM_BACKUP_KEY, PLATFORM_KEY } from './storage';
import { fakeEnvironment } from './testing/fakeEnvironment';

function lobbyWith(fields: Partial<Lobby>): Lobby {
  return {
    id: 'lobby-1',
    code: 'ABC123',
    name: 'Table',
    hostId: 'user-1',
    format: 'Commander',
    privacy: 'public',
    maxPlayers: 2,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: '',
    bracket: 3,
    tags: [],
    status: 'waiting',
    players: [],
    messages: [],
    createdAt: 0,
    ...fields,
  };
}

/** Stores a document, then counts the writes that a load makes. */
function storeAndCountWrites(data: Partial<PlatformData>) {
  const fake = fakeEnvironment();
  const text = JSON.stringify({ ...emptyPlatformData(), ...data });
  fake.storage.setItem(PLATFORM_KEY, text);
  let writes = 0;
  const setItem = fake.storage.setItem;
  fake.storage.setItem = (key, value) => {
    writes += 1;
    setItem(key, value);
  };
  return { ...fake, text, writes: () => writes };
}

describe('loadPlatformData clean-up', () => {
  it.each([
    { name: 'idle 299,999 ms since the last activity survives', idle: 299_999, field: 'lastActivityAt', kept: true },
    { name: 'idle 300,000 ms since the last activity is removed', idle: 300_000, field: 'lastActivityAt', kept: false },
    { name: 'idle 299,999 ms since creation survives', idle: 299_999, field: 'createdAt', kept: true },
    { name: 'idle 300,000 ms since creation is removed', idle: 300_000, field: 'createdAt', kept: false },
  ])('$name', ({ idle, field, kept }) => {
    const fake = fakeEnvironment();
    const stamp = fake.now() - idle;
    const lobby = lobbyWith(field === 'createdAt' ? { createdAt: stamp } : { createdAt: 0, lastActivityAt: stamp });
    const store = storeAndCountWrites({
      lobbies: [lobby],
      invites: [{ id: 'invite-1', lobbyId: lobby.id, fromId: 'user-1', toId: 'user-2', createdAt: 0 }],
    });
    const data = loadPlatformData({ storage: store.storage, now: fake.now });
    expect(data.lobbies).toHaveLength(kept ? 1 : 0);
    expect(data.invites).toHaveLength(kept ? 1 : 0);
    expect(store.writes()).toBe(kept ? 0 : 1);
    if (kept) expect(store.storage.getItem(PLATFORM_KEY)).toBe(store.text);
  });

  it('removes the demo records and the old public lobby with their invites', () => {
    const fresh = fakeEnvironment().now();
    const store = storeAndCountWrites({
      directory: [{ id: 'demo-ann' }, { id: 'user-9', username: 'kept' }],
      friendships: [
        { id: 'friend-1', fromId: 'demo-ann', toId: 'user-1', status: 'accepted' },
        { id: 'friend-2', fromId: 'user-1', toId: 'user-9', status: 'pending' },
      ],
      lobbies: [
        lobbyWith({ id: 'public-commander', createdAt: fresh }),
        lobbyWith({ id: 'lobby-demo', hostId: 'demo-bob', createdAt: fresh }),
        lobbyWith({ id: 'lobby-kept', createdAt: fresh }),
      ],
      invites: [
        { id: 'i1', lobbyId: 'public-commander', fromId: 'user-1', toId: 'user-9', createdAt: 0 },
        { id: 'i2', lobbyId: 'lobby-demo', fromId: 'user-1', toId: 'user-9', createdAt: 0 },
        { id: 'i3', lobbyId: 'lobby-kept', fromId: 'demo-ann', toId: 'user-9', createdAt: 0 },
        { id: 'i4', lobbyId: 'lobby-kept', fromId: 'user-1', toId: 'user-9', createdAt: 0 },
      ],
    });
    const data = loadPlatformData(store.env);
    expect(data.directory.map((p) => p.id)).toEqual(['user-9']);
    expect(data.friendships.map((f) => f.id)).toEqual(['friend-2']);
    expect(data.lobbies.map((l) => l.id)).toEqual(['lobby-kept']);
    expect(data.invites.map((i) => i.id)).toEqual(['i4']);
    expect(JSON.parse(store.storage.getItem(PLATFORM_KEY)!)).toEqual(data);
  });

  it('removes the saved tables of an expired lobby', () => {
    const fake = fakeEnvironment();
    const seats = ['user-1', 'bot-1'].map((userId) => ({ id: `seat-${userId}`, userId })) as Lobby['players'];
    fake.storage.setItem(
      PLATFORM_KEY,
      JSON.stringify({ ...emptyPlatformData(), lobbies: [lobbyWith({ id: 'lobby-x', createdAt: 0, players: seats })] }),
    );
    fake.storage.setItem(localTableKey('lobby-x', 'user-1'), '{}');
    fake.storage.setItem(localTableKey('lobby-y', 'user-1'), '{}');
    loadPlatformData(fake.env);
    expect(fake.storage.getItem(localTableKey('lobby-x', 'user-1'))).toBeNull();
    expect(fake.storage.getItem(localTableKey('lobby-y', 'user-1'))).toBe('{}');
  });

  it('writes an empty document when none is stored', () => {
    const fake = fakeEnvironment();
    expect(loadPlatformData(fake.env)).toEqual(emptyPlatformData());
    expect(JSON.parse(fake.storage.getItem(PLATFORM_KEY)!)).toEqual(emptyPlatformData());
  });

  it.each(['{not json', '[]', 'null', '42'])('keeps an unreadable document %s under the backup key', (text) => {
    const fake = fakeEnvironment();
    fake.storage.setItem(PLATFORM_KEY, text);
    expect(loadPlatformData(fake.env)).toEqual(emptyPlatformData());
    expect(fake.storage.getItem(PLATFORM_BACKUP_KEY)).toBe(text);
    expect(JSON.parse(fake.storage.getItem(PLATFORM_KEY)!)).toEqual(emptyPlatformData());
  });

  it('gives a document that lacks a list an empty one and keeps the rest', () => {
    const fake = fakeEnvironment();
    fake.storage.setItem(PLATFORM_KEY, JSON.stringify({ accounts: [{ id: 'user-1' }], lobbies: 'broken' }));
    const data = loadPlatformData(fake.env);
    expect(data.accounts).toEqual([{ id: 'user-1', passwordHash: '', createdAt: 0 }]);
    expect(data.lobbies).toEqual([]);
    expect(data.invites).toEqual([]);
  });
});
