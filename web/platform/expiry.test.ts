import { describe, expect, it } from 'vitest';
import type { BackupStore } from './backupStore';
import { createPlatform } from './createPlatform';
import type { Platform } from './platform';
import { IDLE_LIMIT_MS } from './platformData';
import type { Deck, UserProfile } from './records';
import {
  draftDeckKey,
  DRAFT_SESSIONS_BACKUP_KEY,
  DRAFT_SESSIONS_KEY,
  localTableKey,
  PLATFORM_BACKUP_KEY,
  PLATFORM_KEY,
  type KeyValueStorage,
} from './storage';
import { fakeEnvironment } from './testing/fakeEnvironment';

const SAVED = '{"turn":3}';
const TEN_MINUTES = 600_000;
const DECK: Pick<Deck, 'id' | 'name' | 'commander' | 'cards'> = {
  id: 'deck-1',
  name: 'Elves',
  commander: 'Lathril, Blade of the Elves',
  cards: [{ name: 'Forest', quantity: 99 }],
};

/** A game in progress on this device, with what it keeps under storage keys of its own. */
interface RunningGame {
  alive(platform: Platform): Promise<boolean>;
  /** What the table does on every action. */
  touch(platform: Platform): Promise<void>;
  /** The saved table, and for a draft the working deck. */
  keys: string[];
  /** The document the game belongs to, where its damage is kept, and how to damage it. */
  documentKey: string;
  backupKey: string;
  damage(document: Record<string, unknown>): void;
  /** The game's own record (its lobby or draft) in the parsed document. */
  record(document: StoredJson): StoredJson;
}

// The stored documents are edited at any depth.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type StoredJson = Record<string, any>;

type Start = (platform: Platform, ann: UserProfile, storage: KeyValueStorage) => Promise<RunningGame>;

/** A started two-seat lobby against a bot, its table saved under the lobby and Ann's seat. */
const localGame: Start = async (platform, ann, storage) => {
  const lobby = await platform.createLobby(ann, {
    name: 'Duel',
    format: 'Commander',
    privacy: 'public',
    maxPlayers: 2,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: '',
    bracket: 3,
  });
  await platform.lobbyAction(lobby.id, 'deck', { deck: DECK });
  await platform.lobbyAction(lobby.id, 'ready', { ready: true });
  await platform.lobbyAction(lobby.id, 'add-bot');
  expect((await platform.lobbyAction(lobby.id, 'start')).status).toBe('in-game');
  const key = localTableKey(lobby.id, ann.id);
  storage.setItem(key, SAVED);
  return {
    alive: async (platform) => (await platform.getLobby(lobby.id)) !== null,
    touch: (platform) => platform.touchLobby(lobby.id),
    keys: [key],
    documentKey: PLATFORM_KEY,
    backupKey: PLATFORM_BACKUP_KEY,
    damage: (document) => (document.directory as unknown[]).push(null),
    record: (document) => document.lobbies.find((stored: StoredJson) => stored.id === lobby.id),
  };
};

/** A started draft with a duel of its bracket, Ann's working deck and the duel's saved table. */
const draftDuel: Start = async (platform, ann, storage) => {
  const view = await platform.openNewDraft(ann, 'Cube', 2);
  await platform.sendDraftAction(view.id, ann, { type: 'add-dev' });
  await platform.sendDraftAction(view.id, ann, { type: 'start' });
  const matchId = `${view.id}-r1-m0`;
  await platform.startDraftMatch(view.id, matchId);
  // The bracket is made when every deck is in; here the stored draft is given its first match.
  const sessions = JSON.parse(storage.getItem(DRAFT_SESSIONS_KEY)!);
  sessions[view.id].matches = [
    { id: matchId, round: 1, players: [ann.id, 'dev-1'], votes: {}, winnerId: null, seed: 1 },
  ];
  storage.setItem(DRAFT_SESSIONS_KEY, JSON.stringify(sessions));
  const keys = [draftDeckKey(ann.id, view.id), localTableKey(matchId, ann.id)];
  for (const key of keys) storage.setItem(key, SAVED);
  return {
    alive: async (platform) => (await platform.listDraftSessions(ann)).some((row) => row.id === view.id),
    touch: (platform) => platform.touchDraft(view.id),
    keys,
    documentKey: DRAFT_SESSIONS_KEY,
    backupKey: DRAFT_SESSIONS_BACKUP_KEY,
    damage: (document) => void (document.BROKEN = null),
    record: (document) => document[view.id],
  };
};

const NO_BACKUPS: BackupStore = { keep: () => Promise.reject(new Error('no IndexedDB')) };

const GAMES = [
  { name: 'a local game', start: localGame },
  { name: 'a draft duel', start: draftDuel },
];

async function playing(start: Start) {
  const fake = fakeEnvironment();
  const platform = createPlatform(fake.env);
  const ann = await platform.registerAccount('ann@x.io', 'ann', 'Ann', 'password1');
  const game = await start(platform, ann, fake.storage);
  const saved = () => game.keys.map((key) => fake.storage.getItem(key));
  return { ...fake, platform, ann, game, saved };
}

describe('a clock set back during a game', () => {
  it.each(GAMES)('keeps $name with its saved state, which then expires after five idle minutes', async ({ start }) => {
    const { platform, game, saved, advance } = await playing(start);
    advance(60_000);
    await game.touch(platform);
    advance(-TEN_MINUTES);
    expect(await game.alive(platform)).toBe(true);
    expect(saved().every((text) => text === SAVED)).toBe(true);
    await game.touch(platform);
    // A stamp ahead of the clock becomes the present: the game is not kept for ever.
    advance(-TEN_MINUTES);
    expect(await game.alive(platform)).toBe(true);
    advance(IDLE_LIMIT_MS - 1);
    expect(await game.alive(platform)).toBe(true);
    advance(1);
    expect(await game.alive(platform)).toBe(false);
    expect(saved()).toEqual(game.keys.map(() => null));
  });
});

describe('a game whose activity stamp is damaged in storage', () => {
  // Stamps as JSON text: a NaN is written as null, and 1e400 parses as Infinity.
  const STAMPS = [
    { stamp: 'null', text: 'null' },
    { stamp: 'too large for a number', text: '1e400' },
    { stamp: 'a text', text: '"yesterday"' },
    { stamp: 'past any date', text: '9e15' },
  ];
  const CASES = [
    ...GAMES.flatMap((game) => STAMPS.map((stamp) => ({ ...game, ...stamp, field: 'lastActivityAt', drop: [] }))),
    // Without an activity time a lobby's idle time counts from its creation.
    ...STAMPS.map((stamp) => ({ ...GAMES[0], ...stamp, field: 'createdAt', drop: ['lastActivityAt'] })),
  ];

  it.each(CASES)(
    'keeps $name whose $field is $stamp with its saved state, restamped by the load',
    async ({ start, text, field, drop }) => {
      const { storage, platform, game, saved, advance, now } = await playing(start);
      const document = JSON.parse(storage.getItem(game.documentKey)!);
      const record = game.record(document);
      for (const key of drop) delete record[key];
      record[field] = '@stamp@';
      const damaged = JSON.stringify(document).replace('"@stamp@"', text);
      storage.setItem(game.documentKey, damaged);

      advance(60_000);
      expect(await game.alive(platform)).toBe(true);
      expect(saved().every((kept) => kept === SAVED)).toBe(true);
      expect(storage.getItem(game.backupKey)).toBe(damaged);
      // The stamp is the load's present, written back: the game expires five idle minutes later.
      expect(game.record(JSON.parse(storage.getItem(game.documentKey)!))[field]).toBe(now());
      advance(IDLE_LIMIT_MS - 1);
      expect(await game.alive(platform)).toBe(true);
      advance(1);
      expect(await game.alive(platform)).toBe(false);
      expect(saved()).toEqual(game.keys.map(() => null));
    },
  );
});

describe('the saved state of an expired game whose document cannot be rewritten', () => {
  /**
   * Storage with no room for the keys that `refused` names. With a backup store that refuses too, a
   * damaged text that cannot go under its backup key is kept nowhere, so the load leaves it in place.
   */
  function refusing(storage: KeyValueStorage, refused: (key: string) => boolean): KeyValueStorage {
    return {
      getItem: (key) => storage.getItem(key),
      removeItem: (key) => storage.removeItem(key),
      setItem: (key, value) => {
        if (refused(key)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        storage.setItem(key, value);
      },
    };
  }

  it.each(
    GAMES.flatMap((game) => [
      {
        ...game,
        why: 'is damaged and kept nowhere',
        damaged: true,
        refused: (key: string) => key.includes('.backup.'),
      },
      {
        ...game,
        why: 'cannot be written',
        damaged: false,
        refused: (key: string) => key === PLATFORM_KEY || key === DRAFT_SESSIONS_KEY,
      },
    ]),
  )('stays while the document of $name $why, and goes with it', async ({ start, damaged, refused }) => {
    const { env, storage, game, saved, advance } = await playing(start);
    if (damaged) {
      const document = JSON.parse(storage.getItem(game.documentKey)!);
      game.damage(document);
      storage.setItem(game.documentKey, JSON.stringify(document));
    }
    const stored = storage.getItem(game.documentKey);
    advance(IDLE_LIMIT_MS);
    const full = createPlatform({ ...env, storage: refusing(storage, refused), backups: NO_BACKUPS });
    expect(await game.alive(full)).toBe(false);
    expect(storage.getItem(game.documentKey)).toBe(stored);
    expect(saved().every((text) => text === SAVED)).toBe(true);

    // Once the document can be written (its damage kept under the backup key), the state goes with it.
    expect(await game.alive(createPlatform(env))).toBe(false);
    expect(storage.getItem(game.documentKey)).not.toBe(stored);
    expect(saved()).toEqual(game.keys.map(() => null));
  });
});
