import type { PlatformEnvironment } from './environment';
import { SignedOutError } from './errors';
import { newId } from './lobbyRules';
import { hashLocalPassword, isOutdatedPasswordRecord, verifyLocalPassword } from './localPassword';
import { loadPlatformData, savePlatformData } from './platformData';
import type { PlatformData, UserAccount, UserProfile } from './records';
import { isSameSession, sessionItem, sessionMark, storeSession } from './session';
import { REMOTE_TOKEN_KEY, SESSION_KEY, type KeyValueStorage } from './storage';

export const DEFAULT_ACCENT = '#62e6bb';
const REMOTE_PASSWORD = 'remote';
/** Local registration hands these badges to the product's own handles. */
const BADGES: Record<string, string> = { quillmere: 'OWNER', pioneer: 'PIONEER', founder: 'PIONEER' };

/** The account as operations hand it out: never its password record or creation time. */
export function withoutSecrets(account: UserAccount): UserProfile {
  const { passwordHash: _hash, createdAt: _created, ...profile } = account;
  return structuredClone(profile);
}

const initials = (name: string) => name.slice(0, 2).toUpperCase();

export const findAccount = (data: PlatformData, id: string | null) =>
  id === null ? undefined : data.accounts.find((account) => account.id === id);

/**
 * Mirrors of online users that the device's document could not take (damaged data there could be
 * kept nowhere, or storage is full), per storage: a sign-in the services accepted holds in memory
 * for the page's life, and the next save that succeeds writes them into the document.
 */
const unsavedMirrors = new WeakMap<KeyValueStorage, Map<string, UserAccount>>();

/**
 * The document with the mirrors it could not take, which are newer than any it holds: for the
 * operations on the signed-in account.
 */
export function withUnsavedMirrors(env: PlatformEnvironment, data: PlatformData): PlatformData {
  for (const account of unsavedMirrors.get(env.storage)?.values() ?? []) {
    const index = data.accounts.findIndex((stored) => stored.id === account.id);
    if (index < 0) data.accounts.push(structuredClone(account));
    else data.accounts[index] = structuredClone(account);
  }
  return data;
}

/** Saves a document with a changed mirror; where it cannot be saved, the mirror is held in memory. */
function saveMirror(env: PlatformEnvironment, data: PlatformData, id: string): void {
  try {
    savePlatformData(env, data);
    // The document took every mirror held in memory with it.
    unsavedMirrors.delete(env.storage);
  } catch {
    const account = findAccount(data, id);
    if (!account) return;
    const mirrors = unsavedMirrors.get(env.storage) ?? new Map<string, UserAccount>();
    mirrors.set(id, structuredClone(account));
    unsavedMirrors.set(env.storage, mirrors);
  }
}

/** The signed-in account, when the stored session names one. */
export function sessionAccount(env: PlatformEnvironment, data = loadPlatformData(env)): UserAccount | undefined {
  const id = sessionItem(env.storage, SESSION_KEY);
  return (id === null ? undefined : unsavedMirrors.get(env.storage)?.get(id)) ?? findAccount(data, id);
}

/**
 * Waits on behalf of the signed-in account (a request, a password digest). The answer counts only
 * while the same sign-in lasts: after a sign-out, or another sign-in, it fails and nothing is stored.
 */
export async function answerForSession<T>(env: PlatformEnvironment, wait: () => Promise<T>): Promise<T> {
  const mark = sessionMark(env.storage);
  const answer = await wait();
  if (!isSameSession(env.storage, mark)) throw new SignedOutError();
  return answer;
}

/** Local registration; the new account is signed in. */
export async function registerLocal(
  env: PlatformEnvironment,
  rawEmail: string,
  rawUsername: string,
  rawDisplayName: string,
  password: string,
): Promise<UserProfile> {
  const email = String(rawEmail ?? '')
    .trim()
    .toLowerCase();
  const username = String(rawUsername ?? '')
    .trim()
    .toLowerCase();
  const displayName = String(rawDisplayName ?? '').trim();
  if (email === '' || username === '' || String(password ?? '').length < 8 || displayName === '') {
    throw new Error('Complete every field; the password must contain at least 8 characters.');
  }
  // The digest is the only wait; the document is read, changed and written after it in one go.
  const passwordHash = await hashLocalPassword(password, env.crypto, env.passwordIterations);
  const data = loadPlatformData(env);
  if (data.accounts.some((account) => account.email === email)) throw new Error('An account already uses this email.');
  const taken = (person: UserProfile) => String(person.username ?? '').toLowerCase() === username;
  if (data.accounts.some(taken) || data.directory.some(taken)) throw new Error('This username is already taken.');
  const account: UserAccount = {
    id: newId(env, 'user'),
    email,
    username,
    passwordHash,
    displayName,
    avatar: initials(displayName),
    presence: 'online',
    theme: 'dark',
    xp: 0,
    level: 1,
    gamesPlayed: 0,
    gamesWon: 0,
    ...(Object.hasOwn(BADGES, username) ? { badge: BADGES[username] } : {}),
    createdAt: env.now(),
  };
  data.accounts.push(account);
  savePlatformData(env, data);
  storeSession(env.storage, { [SESSION_KEY]: account.id });
  return withoutSecrets(account);
}

/** Local sign-in by email or user name; mirrored accounts never match. */
export async function signInLocal(
  env: PlatformEnvironment,
  rawIdentity: string,
  password: string,
): Promise<UserProfile> {
  const identity = String(rawIdentity ?? '')
    .trim()
    .toLowerCase();
  const refused = () => new Error('Email/username or password is incorrect.');
  const byIdentity = (data: PlatformData) =>
    data.accounts.find((account) => account.email === identity || account.username === identity);
  const candidate = byIdentity(loadPlatformData(env));
  if (!candidate || !(await verifyLocalPassword(password, candidate.passwordHash, env.crypto))) throw refused();
  // A record of an older form is written again in the current one while the password is at hand.
  const upgraded = isOutdatedPasswordRecord(candidate.passwordHash, env.passwordIterations)
    ? await hashLocalPassword(password, env.crypto, env.passwordIterations)
    : undefined;
  // The record checked must still be the stored one after the digests' wait.
  const data = loadPlatformData(env);
  const account = byIdentity(data);
  if (!account || account.id !== candidate.id || account.passwordHash !== candidate.passwordHash) throw refused();
  if (upgraded !== undefined) {
    account.passwordHash = upgraded;
    savePlatformData(env, data);
  }
  storeSession(env.storage, { [SESSION_KEY]: account.id });
  return withoutSecrets(account);
}

/** A user from the services without the fields only the local store may set. */
function servicesFields(user: UserProfile): UserProfile {
  const { passwordHash: _hash, createdAt: _created, ...fields } = user as UserProfile & Partial<UserAccount>;
  return fields;
}

function mirrorInto(
  env: PlatformEnvironment,
  data: PlatformData,
  user: UserProfile,
  appendWithoutEmail: boolean,
): boolean {
  const existing = data.accounts.find((account) => account.id === user.id);
  if (existing) {
    Object.assign(existing, servicesFields(user));
    return true;
  }
  if (!appendWithoutEmail && !user.email) return false;
  data.accounts.push({
    ...servicesFields(user),
    email: user.email ?? '',
    passwordHash: REMOTE_PASSWORD,
    createdAt: env.now(),
  });
  return true;
}

/** After an online sign-in or registration: mirror the user, sign it in here and keep the token. */
export function rememberSignIn(env: PlatformEnvironment, user: UserProfile, token: string): void {
  const data = withUnsavedMirrors(env, loadPlatformData(env));
  mirrorInto(env, data, user, true);
  saveMirror(env, data, user.id);
  // Where storage has no room, the session holds in memory like the mirror: the services accepted it.
  storeSession(env.storage, { [SESSION_KEY]: user.id, [REMOTE_TOKEN_KEY]: token });
}

/** Keeps the local mirror of a user the services sent; the user is returned as sent. */
export function mirrorUser(env: PlatformEnvironment, user: UserProfile): UserProfile {
  if (typeof user?.id !== 'string') return user;
  const data = withUnsavedMirrors(env, loadPlatformData(env));
  mirrorInto(env, data, user, false);
  saveMirror(env, data, user.id);
  return user;
}

export interface ProfileValues {
  displayName: string;
  avatarImage?: string;
  accentColor?: string;
  bio?: string;
  theme?: string;
}

export interface StoredProfile {
  displayName: string;
  avatarImage?: string;
  accentColor: string;
  bio: string;
  theme: 'dark' | 'light';
}

/** Checks a profile change against the stored account and gives the values that will be stored. */
export function profileChange(data: PlatformData, accountId: string, values: ProfileValues): StoredProfile {
  if (!findAccount(data, accountId)) throw new Error('Account not found.');
  const displayName = String(values?.displayName ?? '').trim();
  if (displayName === '') throw new Error('Display name is required.');
  return {
    displayName,
    ...(values.avatarImage === undefined || values.avatarImage === null ? {} : { avatarImage: values.avatarImage }),
    accentColor:
      typeof values.accentColor === 'string' && /^#[0-9a-fA-F]{6}$/.test(values.accentColor)
        ? values.accentColor
        : DEFAULT_ACCENT,
    bio: String(values.bio ?? '')
      .trim()
      .slice(0, 240),
    theme: values.theme === 'light' ? 'light' : 'dark',
  };
}

/** Stores a checked profile change and answers the account without its secrets. */
export function storeProfile(env: PlatformEnvironment, accountId: string, values: ProfileValues): UserProfile {
  const data = withUnsavedMirrors(env, loadPlatformData(env));
  const stored = profileChange(data, accountId, values);
  const account = findAccount(data, accountId)!;
  account.displayName = stored.displayName;
  account.avatar = initials(stored.displayName);
  if (stored.avatarImage === undefined) delete account.avatarImage;
  else account.avatarImage = stored.avatarImage;
  account.accentColor = stored.accentColor;
  account.bio = stored.bio;
  account.theme = stored.theme;
  if (unsavedMirrors.get(env.storage)?.has(accountId)) saveMirror(env, data, accountId);
  else savePlatformData(env, data);
  return withoutSecrets(account);
}

const EMAIL_FORM = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/**
 * Checks the current password of a local account. The record is read, the digest awaited, and the
 * caller then reloads and changes the document only if the record is still the one checked.
 */
async function verifiedRecord(env: PlatformEnvironment, accountId: string, password: string): Promise<string> {
  const account = findAccount(loadPlatformData(env), accountId);
  if (!account || !(await verifyLocalPassword(password, account.passwordHash, env.crypto))) {
    throw new Error('Current password is incorrect.');
  }
  return account.passwordHash;
}

function stillVerified(data: PlatformData, accountId: string, record: string): UserAccount {
  const account = findAccount(data, accountId);
  if (!account || account.passwordHash !== record) throw new Error('Current password is incorrect.');
  return account;
}

export async function changeEmailLocal(
  env: PlatformEnvironment,
  accountId: string,
  newEmail: string,
  currentPassword: string,
): Promise<UserProfile> {
  const record = await answerForSession(env, () => verifiedRecord(env, accountId, currentPassword));
  const email = String(newEmail ?? '')
    .trim()
    .toLowerCase();
  if (!EMAIL_FORM.test(email)) throw new Error('Enter a valid email address.');
  const data = loadPlatformData(env);
  const account = stillVerified(data, accountId, record);
  if (data.accounts.some((other) => other.id !== accountId && other.email === email)) {
    throw new Error('An account already uses this email.');
  }
  account.email = email;
  savePlatformData(env, data);
  return withoutSecrets(account);
}

export async function changePasswordLocal(
  env: PlatformEnvironment,
  accountId: string,
  currentPassword: string,
  newPassword: string,
): Promise<{ ok: true }> {
  const [record, passwordHash] = await answerForSession(env, async () => [
    await verifiedRecord(env, accountId, currentPassword),
    await hashLocalPassword(newPassword, env.crypto, env.passwordIterations),
  ]);
  const data = loadPlatformData(env);
  stillVerified(data, accountId, record).passwordHash = passwordHash;
  savePlatformData(env, data);
  return { ok: true };
}
