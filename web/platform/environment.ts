import { indexedDbBackupStore } from './backupStore';
import type { PasswordCrypto } from './localPassword';
import type { LobbyContext } from './lobbyRules';
import { SERVICE_BASE } from './serviceBase';
import type { FetchLike } from './serviceRequest';
import type { DamageKeeping, KeyValueStorage } from './storage';

/** Everything the platform operations take from the outside world; tests hand in fakes. */
export interface PlatformEnvironment extends DamageKeeping {
  /** The service base without its trailing "/"; empty means local play, fixed for the page's life. */
  base: string;
  storage: KeyValueStorage;
  fetch: FetchLike;
  now(): number;
  randomUUID(): string;
  crypto: PasswordCrypto;
  /** PBKDF2 rounds for new password records; the default is the production figure. */
  passwordIterations?: number;
}

export const randomUint32 = (env: Pick<PlatformEnvironment, 'crypto'>) =>
  env.crypto.getRandomValues(new Uint32Array(1))[0] >>> 0;

export const lobbyContext = (env: PlatformEnvironment): LobbyContext => ({
  now: env.now(),
  randomUUID: () => env.randomUUID(),
  randomUint32: () => randomUint32(env),
});

// Looked up on each call, so that importing the module needs no browser.
const browserStorage: KeyValueStorage = {
  getItem: (key) => globalThis.localStorage.getItem(key),
  setItem: (key, value) => globalThis.localStorage.setItem(key, value),
  removeItem: (key) => globalThis.localStorage.removeItem(key),
};

/** The page's own environment: the compiled-in base, local storage, fetch, the clock and WebCrypto. */
export function browserEnvironment(): PlatformEnvironment {
  return {
    base: SERVICE_BASE,
    storage: browserStorage,
    backups: indexedDbBackupStore(),
    fetch: (url, init) => globalThis.fetch(url, init),
    now: () => Date.now(),
    randomUUID: () => globalThis.crypto.randomUUID(),
    crypto: {
      get subtle() {
        return globalThis.crypto.subtle;
      },
      getRandomValues: (array) => globalThis.crypto.getRandomValues(array),
    },
  };
}
