import { describe, expect, it } from 'vitest';
import { memoryStorage, UNKEPT_DAMAGE_TEXT } from '../../platform/storage';
import {
  ACTIVE_GAME_BACKUP_KEY,
  activeGameKey,
  restoreActiveGame,
  storeActiveGame,
  type ActiveGame,
} from './activeGame';
import { seat } from '../fixtures';

const game: ActiveGame = {
  players: [
    seat('u1', ['Forest'], { local: true }),
    seat('u2', ['Island']),
    seat('bot-1', []),
    seat('u3', [], { manaColors: ['G'] }),
  ],
  startingLife: 40,
  lobbyName: 'Friday pod',
  gameId: 'game-7',
  seed: 1765650000123,
  engine: 'tabletop',
  leagueEligible: false,
};

describe('the running game record', () => {
  it("is written under the user's key, read back online, and removed when no game runs", () => {
    const storage = memoryStorage();
    storeActiveGame({ storage }, 'u1', game);
    expect(storage.map.has('quillmere.active-game.u1')).toBe(true);
    expect(restoreActiveGame({ storage }, 'u1', true)).toEqual(game);
    storeActiveGame({ storage }, 'u1', null);
    expect(storage.map.size).toBe(0);
  });

  it('a storage that refuses the write is ignored', () => {
    const storage = memoryStorage();
    storage.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    expect(() => storeActiveGame({ storage }, 'u1', game)).not.toThrow();
  });

  const stored = (value: unknown) =>
    memoryStorage({ [activeGameKey('u1')]: typeof value === 'string' ? value : JSON.stringify(value) });
  it.each([
    { name: 'in local play', storage: stored(game), online: false },
    { name: 'nothing stored', storage: memoryStorage(), online: true },
    { name: 'unreadable text', storage: stored('{"players": ['), online: true },
    { name: 'no game id', storage: stored({ ...game, gameId: '' }), online: true },
    { name: 'a missing game id', storage: stored({ ...game, gameId: undefined }), online: true },
    { name: 'a two-seat game', storage: stored({ ...game, players: game.players.slice(0, 2) }), online: true },
    {
      name: "the user's seat not marked local",
      storage: stored({ ...game, players: game.players.map((s) => ({ ...s, local: false })) }),
      online: true,
    },
    {
      name: "another user's seat marked local",
      storage: stored({ ...game, players: game.players.map((s, i) => ({ ...s, local: i === 1 })) }),
      online: true,
    },
    {
      name: 'a seat without its deck',
      storage: stored({ ...game, players: game.players.map((s, i) => (i === 2 ? { ...s, cards: undefined } : s)) }),
      online: true,
    },
    { name: 'an unknown engine', storage: stored({ ...game, engine: 'chess' }), online: true },
  ])('no running game with $name', ({ storage, online }) => {
    expect(restoreActiveGame({ storage }, 'u1', online)).toBeNull();
  });
});

// One stored record, damaged by a case.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type StoredJson = Record<string, any>;
const damagedWith = (change: (json: StoredJson) => void) => {
  const json = JSON.parse(JSON.stringify(game));
  change(json);
  return JSON.stringify(json);
};

describe('a damaged running game record', () => {
  it.each([
    {
      name: 'a null lobby name',
      change: (json: StoredJson) => (json.lobbyName = null),
      mended: { lobbyName: '' },
      kept: true,
    },
    {
      name: 'a league flag written as text',
      change: (json: StoredJson) => (json.leagueEligible = 'yes'),
      mended: { leagueEligible: false },
      kept: true,
    },
    {
      name: "a number as a seat's name",
      change: (json: StoredJson) => (json.players[1].name = 7),
      mended: { players: [game.players[0], { ...game.players[1], name: '' }, ...game.players.slice(2)] },
      kept: true,
    },
    {
      name: 'an unknown mana colour',
      change: (json: StoredJson) => (json.players[3].manaColors = ['G', 'X']),
      mended: { players: game.players },
      kept: true,
    },
    // A record from a build before engines is not damaged: it plays on the tabletop.
    { name: 'no engine', change: (json: StoredJson) => delete json.engine, mended: {}, kept: false },
  ])('with $name is mended, and the text kept before it is written again', ({ change, mended, kept }) => {
    const text = damagedWith(change);
    const storage = memoryStorage({ [activeGameKey('u1')]: text });
    expect(restoreActiveGame({ storage }, 'u1', true)).toEqual({ ...game, ...mended });
    expect(storage.getItem(ACTIVE_GAME_BACKUP_KEY)).toBe(kept ? text : null);
  });

  it.each([
    { name: 'unreadable text', text: '{"players": [' },
    { name: 'a seat without its deck', text: damagedWith((json) => delete json.players[2].cards) },
    { name: 'an unreadable deck entry', text: damagedWith((json) => (json.players[0].cards[0] = null)) },
    { name: 'a seed written as text', text: damagedWith((json) => (json.seed = '17')) },
    { name: 'an unknown engine', text: damagedWith((json) => (json.engine = 'chess')) },
    { name: 'a null seat', text: damagedWith((json) => (json.players[1] = null)) },
  ])('with $name is no running game, and is kept before the shell removes it', ({ text }) => {
    const storage = memoryStorage({ [activeGameKey('u1')]: text });
    expect(restoreActiveGame({ storage }, 'u1', true)).toBeNull();
    storeActiveGame({ storage }, 'u1', null);
    expect(storage.getItem(activeGameKey('u1'))).toBeNull();
    expect(storage.getItem(ACTIVE_GAME_BACKUP_KEY)).toBe(text);
  });

  it('waits for the backup database, when the backup key is taken, before it is removed or written over', async () => {
    const text = damagedWith((json) => delete json.players[2].cards);
    const storage = memoryStorage({ [activeGameKey('u1')]: text, [ACTIVE_GAME_BACKUP_KEY]: 'an older record' });
    const inStore: [string, string][] = [];
    let keep: (() => void) | undefined;
    const keeping = {
      storage,
      backups: {
        keep: (key: string, kept: string) =>
          new Promise<void>((resolve) => (keep = () => (inStore.push([key, kept]), resolve()))),
      },
    };
    const settle = async () => {
      for (let i = 0; i < 5; i += 1) await Promise.resolve();
    };
    expect(restoreActiveGame(keeping, 'u1', true)).toBeNull();
    storeActiveGame(keeping, 'u1', null);
    storeActiveGame(keeping, 'u1', game);
    expect(storage.getItem(activeGameKey('u1'))).toBe(text);
    await settle();
    keep!();
    await settle();
    storeActiveGame(keeping, 'u1', null);
    expect(storage.getItem(activeGameKey('u1'))).toBeNull();
    // The older record went to the database first, under the name it was held under; the newest
    // damage holds the key.
    expect(inStore).toEqual([[ACTIVE_GAME_BACKUP_KEY, 'an older record']]);
    expect(storage.getItem(ACTIVE_GAME_BACKUP_KEY)).toBe(text);
  });

  it('that can be kept nowhere stays, and the user is told', async () => {
    const text = '{"players": [';
    const storage = memoryStorage({ [activeGameKey('u1')]: text, [ACTIVE_GAME_BACKUP_KEY]: 'an older record' });
    const told: string[] = [];
    const keeping = { storage, reportUnkeptDamage: () => void told.push(UNKEPT_DAMAGE_TEXT) };
    expect(restoreActiveGame(keeping, 'u1', true)).toBeNull();
    storeActiveGame(keeping, 'u1', null);
    storeActiveGame(keeping, 'u1', game);
    expect(storage.getItem(activeGameKey('u1'))).toBe(text);
    expect(told).toEqual([UNKEPT_DAMAGE_TEXT]);
  });
});
