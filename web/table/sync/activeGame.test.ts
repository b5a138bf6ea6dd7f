import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../platform/storage';
import { activeGameKey, restoreActiveGame, storeActiveGame, type ActiveGame } from './activeGame';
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
    storeActiveGame(storage, 'u1', game);
    expect(storage.map.has('quillmere.active-game.u1')).toBe(true);
    expect(restoreActiveGame(storage, 'u1', true)).toEqual(game);
    storeActiveGame(storage, 'u1', null);
    expect(storage.map.size).toBe(0);
  });

  it('a storage that refuses the write is ignored', () => {
    const storage = memoryStorage();
    storage.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    expect(() => storeActiveGame(storage, 'u1', game)).not.toThrow();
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
    expect(restoreActiveGame(storage, 'u1', online)).toBeNull();
  });
});
