import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDraft } from '../draft';
import { indexedDbBackupStore, keptTexts, type BackupStore } from './backupStore';
import { loadDraftSessions } from './draftSessions';
import { createPlatform } from './createPlatform';
import { LOBBY_DATA_DAMAGED_TEXT, LobbyDataDamagedError, TableClosedError } from './errors';
import type { PlatformEnvironment } from './environment';
import { emptyPlatformData, IDLE_LIMIT_MS, loadPlatformData } from './platformData';
import {
  BACKUP_ANSWER_LIMIT_MS,
  DRAFT_SESSIONS_BACKUP_KEY,
  DRAFT_SESSIONS_KEY,
  PLATFORM_BACKUP_KEY,
  PLATFORM_KEY,
  UNKEPT_DAMAGE_TEXT,
  UNKEPT_SAVE_TEXT,
  type KeyValueStorage,
} from './storage';
import { fakeEnvironment, START_TIME } from './testing/fakeEnvironment';

const REFUSED = 'Email/username or password is incorrect.';

/** A store with Alice's account and one record in every list, for damage to be added to. */
async function storeWithAlice() {
  const fake = fakeEnvironment();
  const platform = createPlatform(fake.env);
  const alice = await platform.registerAccount('alice@x.io', 'alice', 'Alice', 'correct horse');
  await platform.createDeck(alice.id, 'Elves', 'Ezuri', '1 Llanowar Elves');
  const lobby = await platform.createLobby(alice, {
    name: 'Table',
    format: 'Commander',
    privacy: 'public',
    maxPlayers: 4,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: '',
    bracket: 3,
  });
  const data = loadPlatformData(fake.env);
  data.directory.push({ id: 'user-9', username: 'nine' });
  data.friendships.push({ id: 'friend-1', fromId: alice.id, toId: 'user-9', status: 'accepted' });
  data.invites.push({ id: 'invite-1', lobbyId: lobby.id, fromId: 'user-9', toId: alice.id, createdAt: fake.now() });
  platform.signOut();
  return { ...fake, platform, alice, lobbyId: lobby.id, data };
}

// The damage tables edit the stored JSON at any depth.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type StoredJson = Record<string, any>;
type Damage = (document: StoredJson) => void;

describe('a damaged platform document', () => {
  it.each<{ name: string; damage: Damage; kept: (data: ReturnType<typeof loadPlatformData>) => number; count: number }>(
    [
      { name: 'a null account', damage: (d) => d.accounts.unshift(null), kept: (d) => d.accounts.length, count: 1 },
      { name: 'a null lobby', damage: (d) => d.lobbies.push(null), kept: (d) => d.lobbies.length, count: 1 },
      {
        name: 'a number in the directory',
        damage: (d) => d.directory.push(7),
        kept: (d) => d.directory.length,
        count: 1,
      },
      {
        name: 'a null friendship',
        damage: (d) => d.friendships.unshift(null),
        kept: (d) => d.friendships.length,
        count: 1,
      },
      { name: 'a list as an invite', damage: (d) => d.invites.push([]), kept: (d) => d.invites.length, count: 1 },
      { name: 'a text as a deck', damage: (d) => d.decks.push('deck'), kept: (d) => d.decks.length, count: 1 },
      { name: 'a number for the lobbies', damage: (d) => (d.lobbies = 5), kept: (d) => d.lobbies.length, count: 0 },
      {
        name: "a number for a lobby's seats",
        damage: (d) => (d.lobbies[0].players = 5),
        kept: (d) => d.lobbies[0].players.length,
        count: 0,
      },
      {
        name: 'a null lobby message',
        damage: (d) => d.lobbies[0].messages.push(null),
        kept: (d) => d.lobbies[0].messages.length,
        count: 1,
      },
      {
        name: "an object for a lobby's tags",
        damage: (d) => (d.lobbies[0].tags = {}),
        kept: (d) => d.lobbies[0].tags.length,
        count: 0,
      },
      {
        name: 'a null seat card',
        damage: (d) => (d.lobbies[0].players[0].cards = [null]),
        kept: (d) => d.lobbies[0].players[0].cards?.length ?? -1,
        count: 0,
      },
      {
        name: "a number for a deck's cards",
        damage: (d) => (d.decks[0].cards = 3),
        kept: (d) => d.decks[0].cards.length,
        count: 0,
      },
    ],
  )('with $name loads what is readable, backs the text up and still signs in', async ({ damage, kept, count }) => {
    const { env, storage, platform, alice, data } = await storeWithAlice();
    const document = structuredClone(data) as unknown as StoredJson;
    damage(document);
    const text = JSON.stringify(document);
    storage.setItem(PLATFORM_KEY, text);

    const loaded = loadPlatformData(env);
    expect(storage.getItem(PLATFORM_BACKUP_KEY)).toBe(text);
    expect(kept(loaded)).toBe(count);
    expect(loaded.accounts.map((a) => a.id)).toEqual([alice.id]);
    expect(JSON.parse(storage.getItem(PLATFORM_KEY)!)).toEqual(loaded);

    await expect(platform.signIn('alice', 'wrong horse')).rejects.toThrow(REFUSED);
    await expect(platform.signIn('nobody', 'correct horse')).rejects.toThrow(REFUSED);
    await expect(platform.signIn('alice', 'correct horse')).resolves.toEqual(alice);
    // The pages' reads all work on what was kept.
    await platform.decksOf(alice.id);
    await platform.listPublicLobbies();
    await platform.pendingInvites(alice.id);
    await platform.friendsOf(alice.id);
    await platform.searchPeople('n', alice.id);
  });

  it('refuses a sign-in to an account whose password record is not text', async () => {
    const { storage, platform, data } = await storeWithAlice();
    const document = structuredClone(data) as unknown as StoredJson;
    document.accounts[0].passwordHash = null;
    storage.setItem(PLATFORM_KEY, JSON.stringify(document));
    await expect(platform.signIn('alice', 'correct horse')).rejects.toThrow(REFUSED);
  });

  it('keeps the first backup through a second fault', () => {
    const { env, storage } = fakeEnvironment();
    storage.setItem(PLATFORM_KEY, '{"accounts": [null]}');
    loadPlatformData(env);
    storage.setItem(PLATFORM_KEY, 'not json');
    expect(loadPlatformData(env)).toEqual(emptyPlatformData());
    expect(storage.getItem(PLATFORM_BACKUP_KEY)).toBe('{"accounts": [null]}');
  });

  it.each([
    { name: 'the backup', refused: (key: string) => key === PLATFORM_BACKUP_KEY },
    { name: 'every write', refused: () => true },
  ])('loads when storage has no room for $name', ({ refused }) => {
    const { env, storage } = fakeEnvironment();
    const full: KeyValueStorage = {
      getItem: (key) => storage.getItem(key),
      removeItem: (key) => storage.removeItem(key),
      setItem: (key, value) => {
        if (refused(key)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        storage.setItem(key, value);
      },
    };
    storage.setItem(PLATFORM_KEY, JSON.stringify({ ...emptyPlatformData(), directory: [null, { id: 'user-9' }] }));
    expect(loadPlatformData({ ...env, storage: full }).directory).toEqual([{ id: 'user-9' }]);
    storage.setItem(PLATFORM_KEY, '{broken');
    expect(loadPlatformData({ ...env, storage: full })).toEqual(emptyPlatformData());
  });
});

describe("a local table's lobby in a damaged document", () => {
  it.each<{ name: string; damage: (stored: string) => string; damaged: boolean }>([
    { name: 'a text that is not JSON', damage: () => 'not json', damaged: true },
    {
      name: 'the lobby itself damaged',
      damage: (stored) => JSON.stringify({ ...JSON.parse(stored), lobbies: [{ id: 7 }] }),
      damaged: true,
    },
    {
      name: 'the lobby ended, the rest intact',
      damage: (stored) => JSON.stringify({ ...JSON.parse(stored), lobbies: [] }),
      damaged: false,
    },
    {
      name: 'the lobby ended, damage elsewhere',
      damage: (stored) => JSON.stringify({ ...JSON.parse(stored), lobbies: [], directory: [null] }),
      damaged: false,
    },
  ])('with $name: told apart from a lobby that ended', async ({ damage, damaged }) => {
    const { storage, platform, lobbyId } = await storeWithAlice();
    const intact = storage.getItem(PLATFORM_KEY)!;
    storage.setItem(PLATFORM_KEY, damage(intact));
    const lookup = platform.getLobby(lobbyId);
    if (damaged) await expect(lookup).rejects.toThrow(LOBBY_DATA_DAMAGED_TEXT);
    else await expect(lookup).resolves.toBeNull();
    // Damage is seen by the read that meets it: the stamp meets it afresh.
    storage.setItem(PLATFORM_KEY, damage(intact));
    const touch = await platform.touchLobby(lobbyId).catch((error: unknown) => error);
    expect(touch).toBeInstanceOf(TableClosedError);
    expect(touch instanceof LobbyDataDamagedError).toBe(damaged);
  });
});

describe('damaged draft sessions', () => {
  const session = () =>
    createDraft(
      'GOOD1',
      { id: 'u1' },
      { name: 'x', size: 2 },
      1,
      Array.from({ length: 90 }, (_, i) => `c${i}`),
    );

  it.each([
    { name: 'a null draft', bad: null, kept: ['GOOD1'], listed: ['GOOD1'] },
    { name: 'a number as a draft', bad: 4, kept: ['GOOD1'], listed: ['GOOD1'] },
    {
      name: "a draft under another draft's id",
      bad: { ...session(), id: 'OTHER' },
      kept: ['GOOD1'],
      listed: ['GOOD1'],
    },
    // A draft without readable players is kept, but it no longer names the user.
    {
      name: 'a draft whose players are a number',
      bad: { ...session(), id: 'BAD1', players: 3 },
      kept: ['BAD1', 'GOOD1'],
      listed: ['GOOD1'],
    },
    {
      name: 'a draft with a null match',
      bad: { ...session(), id: 'BAD1', matches: [null] },
      kept: ['BAD1', 'GOOD1'],
      listed: ['BAD1', 'GOOD1'],
    },
  ])('with $name keeps the readable drafts and backs the text up', async ({ bad, kept, listed }) => {
    const { env, storage } = fakeEnvironment();
    const good = { ...session(), lastActivityAt: env.now() };
    const text = JSON.stringify({
      BAD1: bad === null || typeof bad !== 'object' ? bad : { ...bad, lastActivityAt: env.now() },
      GOOD1: good,
    });
    storage.setItem(DRAFT_SESSIONS_KEY, text);
    expect(Object.keys(loadDraftSessions(env))).toEqual(kept);
    expect(storage.getItem(DRAFT_SESSIONS_BACKUP_KEY)).toBe(text);
    expect(Object.keys(JSON.parse(storage.getItem(DRAFT_SESSIONS_KEY)!))).toEqual(kept);
    const rows = await createPlatform(env).listDraftSessions({ id: 'u1' });
    expect(rows.map((row) => row.id)).toEqual(listed);
  });

  it('keeps the first backup through a second fault', () => {
    const { env, storage } = fakeEnvironment();
    storage.setItem(DRAFT_SESSIONS_KEY, '{"A": null}');
    loadDraftSessions(env);
    storage.setItem(DRAFT_SESSIONS_KEY, '[]');
    expect(loadDraftSessions(env)).toEqual({});
    expect(storage.getItem(DRAFT_SESSIONS_BACKUP_KEY)).toBe('{"A": null}');
  });
});

describe('a damaged text that local storage has no room to back up', () => {
  /** Storage whose backup key is full; everything else is written as usual. */
  function fullBackupKey(overrides: Partial<PlatformEnvironment> = {}) {
    const fake = fakeEnvironment(overrides);
    const storage: KeyValueStorage = {
      getItem: (key) => fake.storage.getItem(key),
      removeItem: (key) => fake.storage.removeItem(key),
      setItem: (key, value) => {
        if (key.includes('.backup.')) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        fake.storage.setItem(key, value);
      },
    };
    const env = { ...fake.env, storage };
    const original = JSON.stringify({
      ...emptyPlatformData(),
      directory: [{ id: 'user-9', displayName: { text: 'x' } }],
    });
    fake.storage.setItem(PLATFORM_KEY, original);
    return { ...fake, env, original };
  }

  it('keeps the original in IndexedDB before the repair is written over it', async () => {
    const factory = new IDBFactory();
    const { env, storage, original } = fullBackupKey({ backups: indexedDbBackupStore(factory) });
    expect(loadPlatformData(env).directory).toEqual([{ id: 'user-9' }]);
    expect(storage.getItem(PLATFORM_KEY)).toBe(original);
    await vi.waitFor(async () => expect((await keptTexts(factory)).map((kept) => kept.text)).toEqual([original]));
    loadPlatformData(env);
    expect(JSON.parse(storage.getItem(PLATFORM_KEY)!).directory).toEqual([{ id: 'user-9' }]);
  });

  /** A backup store over a fresh fake IndexedDB, with what it holds. */
  const idb = () => {
    const factory = new IDBFactory();
    return {
      store: indexedDbBackupStore(factory),
      held: async () => (await keptTexts(factory)).map((k): [string, string] => [k.key, k.text]),
    };
  };

  it.each([
    {
      name: 'moves the older text to the store and keeps the newer under the key',
      backups: idb,
      keyRoom: true,
      kept: true,
      // Each text under the name it was found under.
      held: [[PLATFORM_BACKUP_KEY, 'older damage']],
      backup: '{broken',
    },
    {
      name: 'keeps both in the store when the key has no room for the newer one',
      backups: idb,
      keyRoom: false,
      kept: true,
      held: [
        [PLATFORM_BACKUP_KEY, 'older damage'],
        [PLATFORM_KEY, '{broken'],
      ],
      backup: 'older damage',
    },
    {
      name: 'keeps the older text under the key when the store refuses it',
      backups: () => ({
        store: { keep: () => Promise.reject(new Error('no IndexedDB')) },
        held: async (): Promise<[string, string][]> => [],
      }),
      keyRoom: true,
      kept: false,
      held: [],
      backup: 'older damage',
    },
  ])('with an older damaged text under the backup key, $name', async ({ backups, keyRoom, kept, held, backup }) => {
    const { store, held: heldTexts } = backups();
    const fake = fakeEnvironment({ backups: store });
    const storage: KeyValueStorage = {
      getItem: (key) => fake.storage.getItem(key),
      removeItem: (key) => fake.storage.removeItem(key),
      setItem: (key, value) => {
        if (!keyRoom && key === PLATFORM_BACKUP_KEY) throw new DOMException('full', 'QuotaExceededError');
        fake.storage.setItem(key, value);
      },
    };
    fake.storage.setItem(PLATFORM_BACKUP_KEY, 'older damage');
    fake.storage.setItem(PLATFORM_KEY, '{broken');
    const platform = createPlatform({ ...fake.env, storage });
    const notices: string[] = [];
    platform.notices.listen((text) => notices.push(text));
    expect((await platform.friendsOf('me')).friends).toEqual([]);
    expect(fake.storage.getItem(PLATFORM_KEY)).toBe('{broken');

    await vi.waitFor(async () => expect(await heldTexts()).toEqual(held));
    await vi.waitFor(() => expect(fake.storage.getItem(PLATFORM_BACKUP_KEY)).toBe(backup));
    await vi.waitFor(() => expect(notices).toEqual(kept ? [] : [UNKEPT_DAMAGE_TEXT]));
    // Once the newer text is kept, the next change writes the mended document over it.
    const change = platform.createDeck('me', 'Elves', 'Ezuri', '1 Llanowar Elves');
    if (kept) await change;
    else await expect(change).rejects.toThrow(UNKEPT_SAVE_TEXT);
    expect(fake.storage.getItem(PLATFORM_KEY) === '{broken').toBe(!kept);
  });

  it('where it can be kept nowhere, works in memory, leaves the original, refuses changes and tells the user once', async () => {
    const { env, storage, original } = fullBackupKey({
      backups: { keep: () => Promise.reject(new Error('no IndexedDB')) },
    });
    const platform = createPlatform(env);
    const notices: string[] = [];
    await expect(platform.searchPeople('', 'me')).resolves.toEqual([]);
    expect((await platform.friendsOf('me')).friends).toEqual([]);
    await vi.waitFor(() => expect(platform.notices.listen((text) => notices.push(text))).toBeTypeOf('function'));
    await vi.waitFor(() => expect(notices).toEqual([UNKEPT_DAMAGE_TEXT]));
    await expect(platform.createDeck('me', 'Elves', 'Ezuri', '1 Llanowar Elves')).rejects.toThrow(UNKEPT_SAVE_TEXT);
    await platform.friendsOf('me');
    expect(storage.getItem(PLATFORM_KEY)).toBe(original);
    expect(notices).toEqual([UNKEPT_DAMAGE_TEXT]);
  });

  describe('with a backup store that does not answer in time', () => {
    beforeEach(() => void vi.useFakeTimers());
    afterEach(() => void vi.useRealTimers());
    const hangingOpen = { open: () => ({}) } as unknown as IDBFactory;

    it.each([
      {
        name: 'a store that never answers',
        store: (): BackupStore => ({ keep: () => new Promise(() => {}) }),
        late: false,
      },
      { name: 'an IndexedDB whose open never answers', store: () => indexedDbBackupStore(hangingOpen), late: false },
      {
        name: 'a store that answers after the limit',
        store: (): BackupStore => ({
          keep: () => new Promise((resolve) => setTimeout(resolve, 2 * BACKUP_ANSWER_LIMIT_MS)),
        }),
        late: true,
      },
    ])('tells the user once when $name, and refuses changes until the text is kept', async ({ store, late }) => {
      const { env, storage, original } = fullBackupKey({ backups: store() });
      const platform = createPlatform(env);
      const notices: string[] = [];
      platform.notices.listen((text) => notices.push(text));
      const createDeck = () => platform.createDeck('me', 'Elves', 'Ezuri', '1 Llanowar Elves');
      await platform.friendsOf('me');
      await vi.advanceTimersByTimeAsync(BACKUP_ANSWER_LIMIT_MS - 1);
      expect(notices).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(notices).toEqual([UNKEPT_DAMAGE_TEXT]);
      await expect(createDeck()).rejects.toThrow(UNKEPT_SAVE_TEXT);

      await vi.advanceTimersByTimeAsync(2 * BACKUP_ANSWER_LIMIT_MS);
      if (late) await createDeck();
      else await expect(createDeck()).rejects.toThrow(UNKEPT_SAVE_TEXT);
      expect(storage.getItem(PLATFORM_KEY) === original).toBe(!late);
      expect(notices).toEqual([UNKEPT_DAMAGE_TEXT]);
    });
  });

  it('leaves damaged draft sessions in place too', () => {
    const { env, storage } = fakeEnvironment();
    const full: KeyValueStorage = {
      ...storage,
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    };
    storage.setItem(DRAFT_SESSIONS_KEY, '{"A": null}');
    expect(loadDraftSessions({ ...env, storage: full })).toEqual({});
    expect(storage.getItem(DRAFT_SESSIONS_KEY)).toBe('{"A": null}');
  });
});

describe('an unreadable activity time', () => {
  // Damage and a clock set back alike: the stamp counts as now, so a game in play is not removed.
  it.each([
    { name: 'a text', stamp: 'soon' },
    { name: 'an object', stamp: { at: 1 } },
    { name: 'a time past any date', stamp: 9e15 },
    { name: 'a time far in the future', stamp: START_TIME + 10 * IDLE_LIMIT_MS },
  ])('as $name keeps a local lobby and a local draft, stamped with the present', async ({ stamp }) => {
    const { env, storage, platform, lobbyId, data } = await storeWithAlice();
    const document = structuredClone(data) as unknown as StoredJson;
    document.lobbies[0].lastActivityAt = stamp;
    storage.setItem(PLATFORM_KEY, JSON.stringify(document));
    const draft = {
      ...createDraft(
        'D1',
        { id: 'u1' },
        { name: 'x', size: 2 },
        1,
        Array.from({ length: 90 }, (_, i) => `c${i}`),
      ),
      lastActivityAt: stamp,
    };
    storage.setItem(DRAFT_SESSIONS_KEY, JSON.stringify({ D1: draft }));

    const stamps = [env.now()];
    expect(loadPlatformData(env).lobbies.map((lobby) => lobby.lastActivityAt)).toEqual(stamps);
    expect(Object.values(loadDraftSessions(env)).map((session) => session.lastActivityAt)).toEqual(stamps);
    expect(await platform.getLobby(lobbyId)).not.toBeNull();
  });
});
