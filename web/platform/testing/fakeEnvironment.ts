import type { PlatformEnvironment } from '../environment';
import { memoryStorage } from '../storage';

export const START_TIME = 1_700_000_000_000;

/**
 * A platform environment for tests: in-memory storage, a clock moved by hand, counted UUIDs,
 * queued random numbers, and the real WebCrypto digests with few PBKDF2 rounds.
 */
export function fakeEnvironment(overrides: Partial<PlatformEnvironment> = {}) {
  const storage = memoryStorage();
  let time = START_TIME;
  let uuids = 0;
  const randoms: number[] = [];
  let lcg = 12345;
  const nextRandom = () => {
    if (randoms.length > 0) return randoms.shift()! >>> 0;
    lcg = (Math.imul(lcg, 1664525) + 1013904223) >>> 0;
    return lcg;
  };
  const env: PlatformEnvironment = {
    base: '',
    storage,
    fetch: () => Promise.reject(new Error('no network in this test')),
    now: () => time,
    randomUUID: () => {
      uuids += 1;
      const head = (Math.imul(uuids, 2654435761) >>> 0).toString(16).padStart(8, '0');
      return `${head}-0000-4000-8000-${uuids.toString(16).padStart(12, '0')}`;
    },
    crypto: {
      subtle: globalThis.crypto.subtle,
      getRandomValues: (array) => {
        if (array instanceof Uint32Array) for (let i = 0; i < array.length; i += 1) array[i] = nextRandom();
        else for (let i = 0; i < array.length; i += 1) array[i] = nextRandom() & 0xff;
        return array;
      },
    },
    passwordIterations: 1_000,
    ...overrides,
  };
  return {
    env,
    storage,
    /** Queues the next random 32-bit numbers (seeds, salts). */
    queueRandom: (...values: number[]) => void randoms.push(...values),
    advance: (ms: number) => void (time += ms),
    now: () => time,
  };
}
