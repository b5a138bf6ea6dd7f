// The local store's operations on documents of 50 KB, 500 KB and 2 MB, each beside its floor, for
// two places: vitest in Node over in-memory storage (localStore.bench.ts) and the real window, in
// WebKitGTK's script engine over its real local storage (storeInWindow.mjs loads a bundle of this
// module into the page). The floors start from the text the store itself wrote, read back from
// storage each time, as every operation does:
//  - read floor: getItem + JSON.parse, the least a lookup or a list needs;
//  - write floor: getItem + JSON.parse + JSON.stringify + setItem, the least a change needs.
// One round runs every operation once, alternating with the floors in an order shuffled afresh
// each round; figures are p50 and p99 over all rounds. The store keeps what it made of the last
// text it read or wrote, so an operation on that same text needs no parse and may beat its floor;
// "getLobby, new text" times the other case, a text written elsewhere (another tab or window), read
// in full by the parse and the readers.
import { createPlatform } from '../../web/platform/createPlatform';
import type { PlatformEnvironment } from '../../web/platform/environment';
import { emptyPlatformData } from '../../web/platform/platformData';
import type { Lobby, PlatformData } from '../../web/platform/records';
import { PLATFORM_KEY, type KeyValueStorage } from '../../web/platform/storage';

function lobby(i: number, now: number): Lobby {
  return {
    id: `lobby-${i}`,
    code: (i * 7919).toString(16).toUpperCase().padStart(6, '0').slice(-6),
    name: `Table ${i}`,
    hostId: `user-${i}`,
    format: 'Commander',
    privacy: i % 3 === 0 ? 'private' : 'public',
    maxPlayers: 4,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: 'A friendly game with precons and upgraded decks.',
    bracket: 3,
    tags: ['Commander', 'Bracket 3', 'Open'],
    status: i % 4 === 0 ? 'in-game' : 'waiting',
    players: Array.from({ length: 3 }, (_, s) => ({
      id: `seat-${i}-${s}`,
      userId: `user-${i}-${s}`,
      username: `player${s}`,
      displayName: `Player ${s}`,
      avatar: 'PL',
      accentColor: '#62e6bb',
      xp: 1200,
      level: 4,
      deckId: `deck-${i}-${s}`,
      deckName: 'Elves',
      commander: 'Lathril, Blade of the Elves',
      cards: [
        { name: 'Forest', quantity: 40 },
        { name: 'Sol Ring', quantity: 1 },
      ],
      ready: s > 0,
      host: s === 0,
      bot: false,
    })),
    messages: Array.from({ length: 4 }, (_, m) => ({
      id: `message-${i}-${m}`,
      author: 'Player',
      text: 'Ready when you are.',
      createdAt: now,
    })),
    createdAt: now,
    lastActivityAt: now,
  };
}

function documentOf(bytes: number, now: number): PlatformData {
  const data = emptyPlatformData();
  const one = JSON.stringify(lobby(0, now)).length;
  const count = Math.max(1, Math.round(bytes / one));
  for (let i = 0; i < count; i += 1) data.lobbies.push(lobby(i, now));
  return data;
}

/** A local-play environment over the given storage; nothing here reaches the network. */
function localEnvironment(storage: KeyValueStorage): PlatformEnvironment {
  return {
    base: '',
    storage,
    fetch: () => Promise.reject(new Error('no network in the benchmark')),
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

/** mulberry32: a small deterministic generator, so every run uses the same orders. */
function seededRandom(seed: number): (n: number) => number {
  let x = seed >>> 0;
  return (n) => {
    x = (x + 0x6d2b79f5) >>> 0;
    let t = Math.imul(x ^ (x >>> 15), 1 | x);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
}

function shuffledIndices(length: number, random: (n: number) => number): number[] {
  const order = Array.from({ length }, (_, i) => i);
  for (let i = length - 1; i > 0; i -= 1) {
    const j = random(i + 1);
    [order[i], order[j]] = [order[j], order[i]];
  }
  return order;
}

function percentile(samples: number[], p: number): number {
  const sorted = Float64Array.from(samples).sort();
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
}

export const STORE_SIZES = [
  ['50 KB', 50_000, 200],
  ['500 KB', 500_000, 60],
  ['2 MB', 2_000_000, 20],
] as const;

/**
 * Runs every size; `report` receives each printed line. Where the clock counts only whole
 * milliseconds (WebKit's performance.now), `batches` gives per size how many runs of an operation
 * are timed together; each sample is then the mean of one such batch.
 */
export async function runStoreBench(
  storage: KeyValueStorage,
  place: string,
  report: (line: string) => void,
  batches: readonly number[] = [1, 1, 1],
): Promise<void> {
  const platform = createPlatform(localEnvironment(storage));
  for (const [index, [label, bytes, rounds]] of STORE_SIZES.entries()) {
    const batch = batches[index];
    storage.setItem(PLATFORM_KEY, JSON.stringify(documentOf(bytes, Date.now())));
    const lobbies = await platform.listPublicLobbies();
    const middle = lobbies[Math.floor(lobbies.length / 2)].id;
    await platform.touchLobby(middle); // from here on, storage holds the text the store wrote
    const stored = storage.getItem(PLATFORM_KEY) ?? '';

    const ops: [string, string, () => unknown][] = [
      ['read floor', '', () => void JSON.parse(storage.getItem(PLATFORM_KEY)!)],
      ['getLobby', 'read floor', () => platform.getLobby(middle)],
      ['listPublicLobbies', 'read floor', () => platform.listPublicLobbies()],
      [
        'write floor',
        '',
        () => storage.setItem(PLATFORM_KEY, JSON.stringify(JSON.parse(storage.getItem(PLATFORM_KEY)!))),
      ],
      ['touchLobby', 'write floor', () => platform.touchLobby(middle)],
    ];
    const random = seededRandom(index + 1);
    const samples = new Map<string, number[]>(ops.map(([name]) => [name, []]));
    for (let round = -2; round < rounds; round += 1) {
      // A fresh order each round, so that no operation always follows (and pays for the garbage
      // of) the same other one.
      for (const k of shuffledIndices(ops.length, random)) {
        const [name, , op] = ops[k];
        const t0 = performance.now();
        for (let b = 0; b < batch; b += 1) await op();
        const ms = (performance.now() - t0) / batch;
        if (round >= 0) samples.get(name)!.push(ms);
      }
    }
    // A text that another tab or window wrote is read in full: parse and readers. Each run finds
    // a text other than the last one read (the same document, its trailing blanks alternating).
    const fresh: number[] = [];
    for (let run = -2; run < rounds; run += 1) {
      const texts = Array.from({ length: batch }, (_, b) => stored + ' '.repeat(1 + ((run * batch + b) & 1)));
      let elapsed = 0;
      for (const text of texts) {
        storage.setItem(PLATFORM_KEY, text);
        const t0 = performance.now();
        await platform.getLobby(middle);
        elapsed += performance.now() - t0;
      }
      if (run >= 0) fresh.push(elapsed / batch);
    }
    storage.setItem(PLATFORM_KEY, stored);
    samples.set('getLobby, new text', fresh);
    ops.push(['getLobby, new text', 'read floor', () => undefined]);

    report(
      `${place}: store document of ${label} (${stored.length} characters as the store wrote it, ${lobbies.length} lobbies), ${rounds} rounds${batch > 1 ? `, each sample the mean of ${batch} runs in a row` : ''}:`,
    );
    for (const [name, floor] of ops) {
      const s = samples.get(name)!;
      const p50 = percentile(s, 0.5);
      const ratio = floor ? `  x${(p50 / percentile(samples.get(floor)!, 0.5)).toFixed(2)} of the ${floor} at p50` : '';
      report(
        `  ${name.padEnd(18)} p50 ${p50.toFixed(3).padStart(8)} ms  p99 ${percentile(s, 0.99).toFixed(3).padStart(8)} ms${ratio}`,
      );
    }
  }
}
