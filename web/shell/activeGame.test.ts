import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../platform/storage';
import { recordActiveGame, restoreActiveGame, type ActiveGame } from './activeGame';

const seat = (id: string, local = false) => ({ id, name: id, avatar: 'AA', commander: 'X', cards: [], local });
const game: ActiveGame = {
  players: [seat('user-1', true), seat('user-2'), seat('user-3'), seat('user-4')],
  startingLife: 40,
  lobbyName: 'Friday pod',
  gameId: 'game-7',
  seed: 99,
  engine: 'tabletop',
  leagueEligible: true,
};
const key = 'quillmere.active-game.user-1';

describe('the running game record', () => {
  it('writes the game under the user key and restores it online', () => {
    const storage = memoryStorage();
    recordActiveGame(storage, 'user-1', game);
    expect(JSON.parse(storage.getItem(key)!)).toEqual(game);
    expect(restoreActiveGame(storage, 'user-1', true)).toEqual(game);
    recordActiveGame(storage, 'user-1', null);
    expect(storage.getItem(key)).toBeNull();
  });

  it('ignores a storage that refuses to write', () => {
    const storage = { ...memoryStorage(), setItem: () => { throw new Error('quota'); } };
    expect(() => recordActiveGame(storage, 'user-1', game)).not.toThrow();
  });

  it.each([
    { name: 'in local play', text: JSON.stringify(game), online: false },
    { name: 'for unreadable text', text: '{"gameId":', online: true },
    { name: 'for a list', text: '[]', online: true },
    { name: 'without a game id', text: JSON.stringify({ ...game, gameId: '' }), online: true },
    { name: 'for two seats', text: JSON.stringify({ ...game, players: game.players.slice(0, 2) }), online: true },
    { name: 'when the user seat is not local', text: JSON.stringify({ ...game, players: [seat('user-1'), ...game.players.slice(1)] }), online: true },
    { name: 'when the user has no seat', text: JSON.stringify({ ...game, players: [seat('user-9', true), ...game.players.slice(1)] }), online: true },
    { name: 'for a seat that is not a record', text: JSON.stringify({ ...game, players: [...game.players.slice(0, 3), 'x'] }), online: true },
    { name: 'without a seed', text: JSON.stringify({ ...game, seed: 'x' }), online: true },
  ])('restores nothing $name', ({ text, online }) => {
    expect(restoreActiveGame(memoryStorage({ [key]: text }), 'user-1', online)).toBeNull();
  });
});
