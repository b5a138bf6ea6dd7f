import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import type { PlatformEnvironment } from './environment';
import { hashLocalPassword, isOutdatedPasswordRecord, PASSWORD_ITERATIONS, verifyLocalPassword } from './localPassword';
import { createPlatform } from './createPlatform';
import { SignedOutError } from './errors';
import type { Platform } from './platform';
import { loadPlatformData } from './platformData';
import { SESSION_KEY } from './storage';
import { fakeEnvironment } from './testing/fakeEnvironment';

const COMPLETE = 'Complete every field; the password must contain at least 8 characters.';

function localPlatform() {
  const fake = fakeEnvironment();
  return { ...fake, platform: createPlatform(fake.env) };
}

async function withAlice() {
  const local = localPlatform();
  const alice = await local.platform.registerAccount(
    ' Alice@Example.COM ',
    'Alice',
    ' Alice Liddell ',
    'correct horse',
  );
  return { ...local, alice };
}

describe('local registration', () => {
  it('stores the account trimmed and in lower case, signs it in and hides its secrets', async () => {
    const { platform, storage, env, alice } = await withAlice();
    expect(alice).toMatchObject({
      email: 'alice@example.com',
      username: 'alice',
      displayName: 'Alice Liddell',
      avatar: 'AL',
      presence: 'online',
      theme: 'dark',
      xp: 0,
      level: 1,
      gamesPlayed: 0,
      gamesWon: 0,
    });
    expect(alice.id).toMatch(/^user-/);
    expect(alice).not.toHaveProperty('passwordHash');
    expect(alice).not.toHaveProperty('createdAt');
    expect(alice).not.toHaveProperty('badge');
    expect(storage.getItem(SESSION_KEY)).toBe(alice.id);
    expect(platform.currentUser()).toEqual(alice);
    const stored = loadPlatformData(env).accounts[0];
    expect(stored.passwordHash).toMatch(/^pbkdf2-sha256\$1000\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$/);
    expect(stored.createdAt).toBe(env.now());
  });

  it.each([
    { name: 'blank email', args: ['  ', 'bob', 'Bob', 'password1'] },
    { name: 'blank user name', args: ['b@x.io', ' ', 'Bob', 'password1'] },
    { name: 'blank display name', args: ['b@x.io', 'bob', '   ', 'password1'] },
    { name: 'seven-character password', args: ['b@x.io', 'bob', 'Bob', 'passwor'] },
  ])('refuses a $name', async ({ args }) => {
    const { platform } = localPlatform();
    await expect(platform.registerAccount(args[0], args[1], args[2], args[3])).rejects.toThrow(COMPLETE);
  });

  it.each([
    {
      name: 'an email in use, typed differently',
      args: ['ALICE@example.com ', 'other', 'O', 'password1'],
      text: 'An account already uses this email.',
    },
    {
      name: 'an account user name in another case',
      args: ['o@x.io', 'ALICE', 'O', 'password1'],
      text: 'This username is already taken.',
    },
    {
      name: 'a directory user name in another case',
      args: ['o@x.io', 'Mallory', 'O', 'password1'],
      text: 'This username is already taken.',
    },
  ])('refuses $name and stores nothing', async ({ args, text }) => {
    const { platform, env } = await withAlice();
    const data = loadPlatformData(env);
    data.directory.push({ id: 'user-dir', username: 'mallory' });
    env.storage.setItem('quillmere.platform.v1', JSON.stringify(data));
    await expect(platform.registerAccount(args[0], args[1], args[2], args[3])).rejects.toThrow(text);
    expect(loadPlatformData(env).accounts).toHaveLength(1);
  });

  it('hands out the fixed badges', async () => {
    const { platform } = localPlatform();
    const owner = await platform.registerAccount('q@x.io', 'Quillmere', 'Q', 'password1');
    const pioneer = await platform.registerAccount('p@x.io', 'pioneer', 'P', 'password1');
    expect([owner.badge, pioneer.badge]).toEqual(['OWNER', 'PIONEER']);
  });

  it('keeps both of two registrations made at the same time', async () => {
    const { platform, env } = localPlatform();
    await Promise.all([
      platform.registerAccount('a@x.io', 'a', 'A', 'password1'),
      platform.registerAccount('b@x.io', 'b', 'B', 'password2'),
    ]);
    expect(
      loadPlatformData(env)
        .accounts.map((a) => a.username)
        .sort(),
    ).toEqual(['a', 'b']);
  });
});

describe('local sign-in', () => {
  it.each([
    { name: 'by email', identity: 'alice@example.com' },
    { name: 'by user name with blanks and capitals', identity: '  ALICE ' },
  ])('signs in $name', async ({ identity }) => {
    const { platform, storage, alice } = await withAlice();
    platform.signOut();
    expect(platform.currentUser()).toBeNull();
    await expect(platform.signIn(identity, 'correct horse', 'ignored')).resolves.toEqual(alice);
    expect(storage.getItem(SESSION_KEY)).toBe(alice.id);
  });

  it('signs in for the page where storage has no room for the session', async () => {
    const { platform, storage, alice } = await withAlice();
    platform.signOut();
    const write = storage.setItem;
    storage.setItem = (key, value) => {
      if (key === SESSION_KEY) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      write(key, value);
    };
    await expect(platform.signIn('alice', 'correct horse')).resolves.toEqual(alice);
    expect(platform.currentUser()).toEqual(alice);
    expect(storage.getItem(SESSION_KEY)).toBeNull();
    platform.signOut();
    expect(platform.currentUser()).toBeNull();
  });

  it.each([
    { name: 'a wrong password', identity: 'alice', password: 'wrong horse' },
    { name: 'an unknown identity', identity: 'nobody', password: 'correct horse' },
    { name: 'a mirrored account', identity: 'remote@x.io', password: 'remote' },
  ])('refuses $name', async ({ identity, password }) => {
    const { platform, env } = await withAlice();
    const data = loadPlatformData(env);
    data.accounts.push({ id: 'user-r', email: 'remote@x.io', username: 'r', passwordHash: 'remote', createdAt: 0 });
    env.storage.setItem('quillmere.platform.v1', JSON.stringify(data));
    platform.signOut();
    await expect(platform.signIn(identity, password)).rejects.toThrow('Email/username or password is incorrect.');
    expect(platform.currentUser()).toBeNull();
  });

  it.each([
    {
      name: 'the older unsalted form',
      record: async () => createHash('sha256').update('brisk-oaken-tag:old secret', 'utf8').digest('hex'),
    },
    {
      name: 'fewer rounds than new records get',
      record: async (env: PlatformEnvironment) => hashLocalPassword('old secret', env.crypto, 999),
    },
  ])('accepts a record of $name and writes it again in the current form', async ({ record }) => {
    const { platform, env, alice } = await withAlice();
    const data = loadPlatformData(env);
    const old = await record(env);
    data.accounts[0].passwordHash = old;
    env.storage.setItem('quillmere.platform.v1', JSON.stringify(data));
    await expect(platform.signIn('alice', 'old secreT')).rejects.toThrow('Email/username or password is incorrect.');
    expect(loadPlatformData(env).accounts[0].passwordHash).toBe(old);

    await expect(platform.signIn('alice', 'old secret')).resolves.toEqual(alice);
    const upgraded = loadPlatformData(env).accounts[0].passwordHash;
    expect(upgraded.split('$').slice(0, 2)).toEqual(['pbkdf2-sha256', '1000']);
    expect(await verifyLocalPassword('old secret', upgraded, env.crypto)).toBe(true);
    await expect(platform.signIn('alice', 'old secret')).resolves.toEqual(alice);
    expect(loadPlatformData(env).accounts[0].passwordHash).toBe(upgraded);
  });

  it('keeps a record with the current rounds or more as it is', async () => {
    const { platform, env, alice } = await withAlice();
    const data = loadPlatformData(env);
    const stronger = await hashLocalPassword('correct horse', env.crypto, 1_001);
    data.accounts[0].passwordHash = stronger;
    env.storage.setItem('quillmere.platform.v1', JSON.stringify(data));
    await expect(platform.signIn('alice', 'correct horse')).resolves.toEqual(alice);
    expect(loadPlatformData(env).accounts[0].passwordHash).toBe(stronger);
  });

  it('counts 600,000 rounds as current when the environment names none', () => {
    expect(isOutdatedPasswordRecord(`pbkdf2-sha256$${PASSWORD_ITERATIONS - 1}$AAAA$AAAA`)).toBe(true);
    expect(isOutdatedPasswordRecord(`pbkdf2-sha256$${PASSWORD_ITERATIONS}$AAAA$AAAA`)).toBe(false);
    expect(isOutdatedPasswordRecord('remote')).toBe(false);
  });
});

describe('password records', () => {
  it('uses 600,000 rounds and a fresh salt by default', async () => {
    const { env } = fakeEnvironment();
    const first = await hashLocalPassword('same password', env.crypto);
    const second = await hashLocalPassword('same password', env.crypto, 1_000);
    expect(first.split('$').slice(0, 2)).toEqual(['pbkdf2-sha256', String(PASSWORD_ITERATIONS)]);
    expect(first.split('$')[2]).not.toBe(second.split('$')[2]);
    expect(await verifyLocalPassword('same password', first, env.crypto)).toBe(true);
  });

  it.each([
    'remote',
    '',
    'pbkdf2-sha256$0$AAAA$AAAA',
    'pbkdf2-sha256$1000$@@$@@',
    'md5$1$a$b',
    'ABCDEF'.repeat(10) + 'ABCD',
  ])('never matches the record %s', async (record) => {
    const { env } = fakeEnvironment();
    expect(await verifyLocalPassword('remote', record, env.crypto)).toBe(false);
  });
});

describe('email and password changes', () => {
  it.each([
    {
      name: 'a wrong current password',
      email: 'new@x.io',
      password: 'nope nope',
      text: 'Current password is incorrect.',
    },
    { name: 'a missing "@"', email: 'new.x.io', password: 'correct horse', text: 'Enter a valid email address.' },
    { name: 'no dot after "@"', email: 'new@xio', password: 'correct horse', text: 'Enter a valid email address.' },
    { name: 'a blank inside', email: 'ne w@x.io', password: 'correct horse', text: 'Enter a valid email address.' },
    {
      name: 'an email in use',
      email: ' BOB@x.io',
      password: 'correct horse',
      text: 'An account already uses this email.',
    },
  ])('refuses an email change with $name', async ({ email, password, text }) => {
    const { platform, alice } = await withAlice();
    await platform.registerAccount('bob@x.io', 'bob', 'Bob', 'password1');
    await expect(platform.changeEmail(alice.id, email, password)).rejects.toThrow(text);
  });

  it('stores a new email trimmed and in lower case', async () => {
    const { platform, alice } = await withAlice();
    const changed = await platform.changeEmail(alice.id, ' New@X.io ', 'correct horse');
    expect(changed.email).toBe('new@x.io');
  });

  it.each([
    {
      name: 'a short new password',
      current: 'correct horse',
      next: 'short',
      text: 'The new password must contain at least 8 characters.',
    },
    {
      name: 'a wrong current password',
      current: 'wrong horse',
      next: 'long enough',
      text: 'Current password is incorrect.',
    },
  ])('refuses a password change with $name', async ({ current, next, text }) => {
    const { platform, alice } = await withAlice();
    await expect(platform.changePassword(alice.id, current, next)).rejects.toThrow(text);
  });

  it('changes the password so that only the new one signs in', async () => {
    const { platform, alice } = await withAlice();
    await expect(platform.changePassword(alice.id, 'correct horse', 'battery staple')).resolves.toEqual({ ok: true });
    await expect(platform.signIn('alice', 'correct horse')).rejects.toThrow('Email/username or password is incorrect.');
    await expect(platform.signIn('alice', 'battery staple')).resolves.toEqual(alice);
  });
});

describe('local changes whose sign-in ended during the password check', () => {
  it.each([
    { what: 'an email change', send: (p: Platform, id: string) => p.changeEmail(id, 'later@x.io', 'correct horse') },
    {
      what: 'a password change',
      send: (p: Platform, id: string) => p.changePassword(id, 'correct horse', 'battery staple'),
    },
  ])('$what fails and stores nothing, after a sign-out or a new sign-in', async ({ send }) => {
    for (const signInAgain of [false, true]) {
      const { platform, alice, env } = await withAlice();
      const stored = loadPlatformData(env).accounts;
      const failure = send(platform, alice.id).catch((error: unknown) => error);
      platform.signOut();
      if (signInAgain) await platform.signIn('alice', 'correct horse');
      expect(await failure).toBeInstanceOf(SignedOutError);
      expect(loadPlatformData(env).accounts).toEqual(stored);
    }
  });
});

describe('saveProfile', () => {
  it('normalises the values it stores', async () => {
    const { platform, alice } = await withAlice();
    const saved = await platform.saveProfile(alice.id, {
      displayName: '  zed ',
      avatarImage: 'data:image/jpeg;base64,AAAA',
      accentColor: '#ABCdef',
      bio: ` ${'b'.repeat(300)} `,
      theme: 'light',
    });
    expect(saved).toMatchObject({
      displayName: 'zed',
      avatar: 'ZE',
      accentColor: '#ABCdef',
      theme: 'light',
      avatarImage: 'data:image/jpeg;base64,AAAA',
    });
    expect(saved.bio).toBe('b'.repeat(240));
    const again = await platform.saveProfile(alice.id, { displayName: 'zed', accentColor: 'red', theme: 'neon' });
    expect(again).toMatchObject({ accentColor: '#62e6bb', theme: 'dark', bio: '' });
    expect(again).not.toHaveProperty('avatarImage');
  });

  it.each([
    { name: 'an unknown account', id: 'user-none', displayName: 'x', text: 'Account not found.' },
    { name: 'a blank display name', id: undefined, displayName: '   ', text: 'Display name is required.' },
  ])('refuses $name', async ({ id, displayName, text }) => {
    const { platform, alice } = await withAlice();
    await expect(platform.saveProfile(id ?? alice.id, { displayName })).rejects.toThrow(text);
  });
});

describe('local play answers', () => {
  it('refuses two-factor set-up and answers the online-only reads with empty values', async () => {
    const { platform } = localPlatform();
    await expect(platform.setupTwoFactor('pw')).rejects.toThrow(
      'Two-factor authentication requires Quillmere online services.',
    );
    await expect(platform.enableTwoFactor('pw', 's', '1')).rejects.toThrow(
      'Quillmere online services are not configured.',
    );
    expect(await platform.isForgeAvailable()).toBe(false);
    expect(await platform.listActiveGames()).toEqual([]);
    expect(await platform.fetchLeaderboard()).toEqual([]);
    expect(await platform.fetchPublicUser('alice')).toBeNull();
    expect(await platform.awardHonor('g', 'u')).toEqual({ honor: 0 });
    expect(await platform.completeGame('g', 'u')).toBeNull();
  });
});
