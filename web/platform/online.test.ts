import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SignedOutError, TwoFactorRequiredError } from './errors';
import { createPlatform } from './createPlatform';
import type { Platform } from './platform';
import { loadPlatformData } from './platformData';
import { PLATFORM_BACKUP_KEY, PLATFORM_KEY, REMOTE_TOKEN_KEY, SESSION_KEY, type KeyValueStorage } from './storage';
import { fakeEnvironment } from './testing/fakeEnvironment';
import { startFakeServices, type FakeServices } from './testing/fakeServices';

let services: FakeServices;
let device: ReturnType<typeof fakeEnvironment>;
let platform: Platform;

beforeEach(async () => {
  services = await startFakeServices();
  device = fakeEnvironment({ base: services.base, fetch: (url, init) => globalThis.fetch(url, init) });
  platform = createPlatform(device.env);
});
afterEach(async () => services.close());

const register = () => platform.registerAccount(' Ann@Example.com', 'Ann', 'Ann Lee', 'password1');
const last = () => services.requests[services.requests.length - 1];

describe('online sign-in', () => {
  it('registers with the values as typed and mirrors the user with its token', async () => {
    const user = await register();
    expect(services.requests[0]).toMatchObject({
      method: 'POST',
      path: '/register',
      body: { email: ' Ann@Example.com', username: 'Ann', displayName: 'Ann Lee', password: 'password1' },
    });
    expect(device.storage.getItem(SESSION_KEY)).toBe(user.id);
    expect(device.storage.getItem(REMOTE_TOKEN_KEY)).toMatch(/^token-/);
    expect(loadPlatformData(device.env).accounts[0]).toMatchObject({ id: user.id, passwordHash: 'remote' });
    expect(platform.currentUser()).toEqual(user);
    await platform.refreshUser();
    expect(last().headers.authorization).toBe(`Bearer ${device.storage.getItem(REMOTE_TOKEN_KEY)}`);
  });

  it('asks for the authenticator code, then signs in with it', async () => {
    await register();
    await platform.enableTwoFactor('password1', 'JBSWY3DPEHPK3PXP', services.twoFactorCode);
    expect(platform.currentUser()?.twoFactorEnabled).toBe(true);
    platform.signOut();
    const error = await platform.signIn('Ann', 'password1').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TwoFactorRequiredError);
    expect((error as Error).message).toBe('Enter the code from your authenticator app.');
    expect(last().body).toEqual({ identity: 'Ann', password: 'password1', code: '' });
    expect((await platform.signIn('Ann', 'password1', services.twoFactorCode)).username).toBe('Ann');
  });

  it.each([
    { name: 'no token', body: { user: { id: 'user-x' } } },
    { name: 'no user', body: { token: 't' } },
    { name: 'an empty object', body: {} },
    { name: 'a body that is not an object', body: 'nonsense' },
  ])('fails with "Login failed." on an answer with $name', async ({ body }) => {
    services.script('POST /login', 200, body);
    await expect(platform.signIn('ann', 'password1')).rejects.toThrow('Login failed.');
    expect(device.storage.getItem(SESSION_KEY)).toBeNull();
  });

  it("passes the services' refusal on", async () => {
    await expect(platform.signIn('nobody', 'password1')).rejects.toThrow('Email/username or password is incorrect.');
  });

  it('signs out without a request', async () => {
    await register();
    const sent = services.requests.length;
    platform.signOut();
    expect(device.storage.getItem(SESSION_KEY)).toBeNull();
    expect(device.storage.getItem(REMOTE_TOKEN_KEY)).toBeNull();
    expect(services.requests).toHaveLength(sent);
  });
});

describe('online sign-in where the device cannot save its document', () => {
  /**
   * The device's storage with a damaged document, holding `accounts` besides the damage; `refused`
   * names the keys it has no room for.
   */
  function damagedDevice(refused: (key: string) => boolean, accounts: object[]) {
    const fake = fakeEnvironment({
      base: services.base,
      fetch: (url, init) => globalThis.fetch(url, init),
      backups: { keep: () => Promise.reject(new Error('no IndexedDB')) },
    });
    const storage: KeyValueStorage = {
      getItem: (key) => fake.storage.getItem(key),
      removeItem: (key) => fake.storage.removeItem(key),
      setItem: (key, value) => {
        if (refused(key)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        fake.storage.setItem(key, value);
      },
    };
    const original = JSON.stringify({
      accounts: [null, ...accounts],
      directory: [],
      friendships: [],
      decks: [],
      lobbies: [],
      invites: [],
    });
    fake.storage.setItem(PLATFORM_KEY, original);
    return { storage, original, platform: createPlatform({ ...fake.env, storage }) };
  }

  const keptNowhere = (key: string) => key === PLATFORM_BACKUP_KEY;
  it.each([
    { name: 'damaged data there is kept nowhere', refused: keptNowhere, mirrored: false },
    {
      name: 'storage has no room for it',
      refused: (key: string) => key === PLATFORM_KEY || key === PLATFORM_BACKUP_KEY,
      mirrored: false,
    },
    { name: 'it holds an older mirror of the user', refused: keptNowhere, mirrored: true },
  ])('succeeds with the mirror held in memory when $name', async ({ refused, mirrored }) => {
    const user = await register();
    const older = { ...user, displayName: 'Old name', passwordHash: 'remote', createdAt: 0 };
    const device = damagedDevice(refused, mirrored ? [older] : []);
    expect(await device.platform.signIn('Ann', 'password1')).toEqual(user);
    expect(device.storage.getItem(SESSION_KEY)).toBe(user.id);
    expect(device.platform.currentUser()).toEqual(user);
    expect(await device.platform.refreshUser()).toEqual(user);
    const saved = await device.platform.saveProfile(user.id, { displayName: 'Ann Lee', bio: 'Plays elves.' });
    expect(saved.bio).toBe('Plays elves.');
    expect(device.platform.currentUser()?.bio).toBe('Plays elves.');
    expect(device.storage.getItem(PLATFORM_KEY)).toBe(device.original);
  });
});

describe('online sign-in on a device whose storage is full', () => {
  const documentWith = (accounts: unknown[]) =>
    JSON.stringify({ accounts, directory: [], friendships: [], decks: [], lobbies: [], invites: [] });

  /**
   * A device whose storage has room for nothing more than `stored` (a write that would grow it is
   * undone and refused) until `makeRoom`. Each `page()` is a page over that storage, as after a reload.
   */
  function fullDevice(stored: Record<string, string | undefined>) {
    const fake = fakeEnvironment({
      base: services.base,
      fetch: (url, init) => globalThis.fetch(url, init),
      backups: { keep: () => Promise.reject(new Error('no IndexedDB')) },
    });
    for (const [key, value] of Object.entries(stored)) if (value !== undefined) fake.storage.setItem(key, value);
    const used = () => [...fake.storage.map].reduce((size, [key, value]) => size + key.length + value.length, 0);
    let quota = used();
    const page = () => {
      const storage: KeyValueStorage = {
        getItem: (key) => fake.storage.getItem(key),
        removeItem: (key) => fake.storage.removeItem(key),
        setItem: (key, value) => {
          const before = fake.storage.getItem(key);
          fake.storage.setItem(key, value);
          if (used() <= quota) return;
          if (before === null) fake.storage.removeItem(key);
          else fake.storage.setItem(key, before);
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        },
      };
      return createPlatform({ ...fake.env, storage });
    };
    return { stored: fake.storage, page, makeRoom: () => void (quota = Infinity) };
  }

  it.each([
    { name: 'damaged data there can be kept nowhere', stored: { [PLATFORM_KEY]: documentWith([null]) } },
    { name: 'the document has no room for the mirror', stored: { [PLATFORM_KEY]: documentWith([]) } },
    {
      name: "an earlier user's session is stored",
      stored: { [PLATFORM_KEY]: documentWith([null]), [SESSION_KEY]: 'u', [REMOTE_TOKEN_KEY]: 't' },
    },
  ])('signs in with the session held in memory when $name', async ({ stored }) => {
    const user = await register();
    const device = fullDevice(stored);
    const page = device.page();
    expect(await page.signIn('Ann', 'password1')).toEqual(user);
    expect(page.currentUser()).toEqual(user);
    // The services' token is sent from memory.
    expect(await page.refreshUser()).toEqual(user);
    // Nothing older or half of this session is stored: a reload finds no one signed in.
    expect(device.stored.getItem(SESSION_KEY)).toBeNull();
    expect(device.stored.getItem(REMOTE_TOKEN_KEY)).toBeNull();
    expect(device.page().currentUser()).toBeNull();
    page.signOut();
    expect(page.currentUser()).toBeNull();
    await expect(page.serviceRequest('/me')).rejects.toThrow('Sign in again.');
  });

  it('stores the held session with the next write that succeeds', async () => {
    const user = await register();
    const device = fullDevice({ [PLATFORM_KEY]: documentWith([]) });
    const page = device.page();
    await page.signIn('Ann', 'password1');
    device.makeRoom();
    await page.saveProfile(user.id, { displayName: 'Ann Lee', bio: 'Plays elves.' });
    expect(device.stored.getItem(SESSION_KEY)).toBe(user.id);
    const reloaded = device.page();
    expect(reloaded.currentUser()?.bio).toBe('Plays elves.');
    expect(await reloaded.refreshUser()).toMatchObject({ id: user.id, bio: 'Plays elves.' });
  });
});

describe('online account changes', () => {
  it('awaits the profile save and stores it only when the services accept it', async () => {
    const user = await register();
    services.script('POST /profile', 500, { error: 'Profile rejected.' });
    await expect(platform.saveProfile(user.id, { displayName: 'New name' })).rejects.toThrow('Profile rejected.');
    expect(platform.currentUser()?.displayName).toBe('Ann Lee');
    const saved = await platform.saveProfile(user.id, {
      displayName: ' New name ',
      accentColor: 'bad',
      bio: ' hi ',
      theme: 'light',
    });
    expect(last().body).toEqual({
      displayName: 'New name',
      avatarImage: null,
      accentColor: '#62e6bb',
      bio: 'hi',
      theme: 'light',
    });
    expect(saved).toMatchObject({ displayName: 'New name', avatar: 'NE', theme: 'light' });
    expect(platform.currentUser()?.displayName).toBe('New name');
  });

  it('checks a profile locally before sending it', async () => {
    const user = await register();
    const sent = services.requests.length;
    await expect(platform.saveProfile(user.id, { displayName: '  ' })).rejects.toThrow('Display name is required.');
    await expect(platform.saveProfile('user-none', { displayName: 'x' })).rejects.toThrow('Account not found.');
    expect(services.requests).toHaveLength(sent);
  });

  it('mirrors an email change and refuses a short password before sending', async () => {
    const user = await register();
    expect((await platform.changeEmail(user.id, 'new@x.io', 'password1')).email).toBe('new@x.io');
    expect(platform.currentUser()?.email).toBe('new@x.io');
    await expect(platform.changeEmail(user.id, 'n@x.io', 'wrong')).rejects.toThrow('Current password is incorrect.');
    const sent = services.requests.length;
    await expect(platform.changePassword(user.id, 'password1', 'short')).rejects.toThrow(
      'The new password must contain at least 8 characters.',
    );
    expect(services.requests).toHaveLength(sent);
    await expect(platform.changePassword(user.id, 'password1', 'password2')).resolves.toEqual({ ok: true });
  });

  it('reads Forge availability from the health answer', async () => {
    expect(await platform.isForgeAvailable()).toBe(true);
    services.setForge(false);
    expect(await platform.isForgeAvailable()).toBe(false);
    services.script('GET /health', 200, { forge: 'true' });
    expect(await platform.isForgeAvailable()).toBe(false);
  });

  it('refreshes the user from /me and mirrors it', async () => {
    const user = await register();
    services.accounts[0].user.displayName = 'Renamed elsewhere';
    expect((await platform.refreshUser())?.displayName).toBe('Renamed elsewhere');
    expect(platform.currentUser()?.displayName).toBe('Renamed elsewhere');
    services.script('GET /me', 200, {});
    await expect(platform.refreshUser()).rejects.toThrow('The account answer could not be read.');
    expect(platform.currentUser()).toMatchObject({ id: user.id, displayName: 'Renamed elsewhere' });
  });
});

describe('online answers for a sign-in that ended while they were on their way', () => {
  /** A signed-in device whose next request to `path` is answered only when the test says so. */
  async function signedInHolding(path: string) {
    let answer = () => undefined as void;
    const answered = new Promise<void>((resolve) => (answer = resolve));
    let holding = false;
    device = fakeEnvironment({
      base: services.base,
      fetch: async (url, init) => {
        const response = await globalThis.fetch(url, init);
        if (holding && new URL(String(url)).pathname.endsWith(path)) {
          holding = false;
          await answered;
        }
        return response;
      },
    });
    platform = createPlatform(device.env);
    const user = await register();
    holding = true;
    return { user, answer };
  }

  const changes = [
    {
      what: 'a profile save',
      path: '/profile',
      send: (id: string) => platform.saveProfile(id, { displayName: 'Ann Later', bio: 'late' }),
    },
    {
      what: 'an email change',
      path: '/account/email',
      send: (id: string) => platform.changeEmail(id, 'later@x.io', 'password1'),
    },
    {
      what: 'a refresh of the user',
      path: '/me',
      send: () => ((services.accounts[0].user.displayName = 'Renamed elsewhere'), platform.refreshUser()),
    },
    {
      what: 'two-factor enabled',
      path: '/account/2fa/enable',
      send: () => platform.enableTwoFactor('password1', 'JBSWY3DPEHPK3PXP', services.twoFactorCode),
    },
  ];
  const endings = [
    { ending: 'a sign-out', end: async () => platform.signOut() },
    {
      ending: 'another sign-in',
      end: async () => {
        platform.signOut();
        await platform.registerAccount('bob@x.io', 'bob', 'Bob', 'password2');
      },
    },
  ];

  it.each(changes.flatMap((change) => endings.map((ending) => ({ ...change, ...ending }))))(
    '$what answered after $ending stores nothing and fails',
    async ({ path, send, end }) => {
      const { user, answer } = await signedInHolding(path);
      const mirrorBefore = loadPlatformData(device.env).accounts.find((account) => account.id === user.id);
      const failure = send(user.id).catch((error: unknown) => error);
      await expect.poll(() => services.requests.some((r) => r.path === path)).toBe(true);
      await end();
      const session = device.storage.getItem(SESSION_KEY);
      answer();
      expect(await failure).toBeInstanceOf(SignedOutError);
      expect(loadPlatformData(device.env).accounts.find((account) => account.id === user.id)).toEqual(mirrorBefore);
      expect(device.storage.getItem(SESSION_KEY)).toBe(session);
      expect(platform.currentUser()?.id ?? null).toBe(session);
    },
  );
});

describe('online lobbies and games', () => {
  it('sends the lobby settings and keeps an invite that only the services know about', async () => {
    const user = await register();
    const lobby = await platform.createLobby(user, {
      name: 'T',
      format: 'Commander',
      privacy: 'public',
      maxPlayers: 4,
      spectatorsAllowed: false,
      startingLife: 40,
      password: '',
      description: '',
      bracket: 3,
      engine: 'forge',
    });
    expect(Object.keys(last().body as object)).toEqual([
      'name',
      'format',
      'privacy',
      'maxPlayers',
      'spectatorsAllowed',
      'startingLife',
      'password',
      'description',
      'bracket',
      'engine',
    ]);
    await platform.inviteToLobby(lobby.id, user.id, 'user-friend');
    expect(loadPlatformData(device.env).invites).toHaveLength(1);
    expect(await platform.pendingInvites('user-friend')).toEqual([]);
  });

  it('posts and reads a game history and sends the end-of-game calls', async () => {
    const user = await register();
    await platform.postGameAction('game/1', { action: { type: 'PASS' }, clientActionId: 'c1', expectedSequence: 0 });
    await platform.postGameAction('game/1', { action: { type: 'DRAW' }, clientActionId: 'c2' });
    expect(last().path).toBe('/games/game%2F1/actions');
    expect(
      ((await platform.fetchGameActions('game/1', 1)) as Array<{ clientActionId: string }>).map(
        (e) => e.clientActionId,
      ),
    ).toEqual(['c2']);
    expect(last().path).toBe('/games/game%2F1/actions?after=1');
    expect(await platform.completeGame('game/1', user.id)).toEqual({ status: 'confirmed', confirmations: 1 });
    await platform.awardHonor('game/1', 'user-2');
    expect(last().body).toEqual({ targetUserId: 'user-2' });
    expect((await platform.fetchLeaderboard()).map((u) => u.id)).toEqual([user.id]);
    expect((await platform.fetchPublicUser('Ann'))?.id).toBe(user.id);
    expect(await platform.fetchPublicUser('nobody')).toBeNull();
  });

  it('reports a code the services do not know', async () => {
    await register();
    await expect(platform.findLobbyByCode(' abc123 ')).rejects.toThrow('Lobby code not found.');
    expect(last().path).toBe('/lobbies/code/ABC123');
  });
});
