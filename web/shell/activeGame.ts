import type { KeyValueStorage } from '../platform/storage';
import type { TablePlayerSetup } from '../table';
import { activeGameKey } from './storageKeys';

/** The running game that the shell hands to a table or to the Forge match client. */
export interface ActiveGame {
  players: TablePlayerSetup[];
  startingLife: number;
  lobbyName: string;
  gameId: string;
  seed: number;
  engine: 'tabletop' | 'forge' | string;
  leagueEligible: boolean;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The game stored for this user, when it can be resumed: only online, and only a record with a
 * game id, exactly four seats and a seat of this user marked local. Anything else, an unreadable
 * value included, means no running game.
 */
export function restoreActiveGame(storage: KeyValueStorage, userId: string | undefined, online: boolean): ActiveGame | null {
  if (!online || !userId) return null;
  let value: unknown;
  try {
    const text = storage.getItem(activeGameKey(userId));
    if (text === null) return null;
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value)) return null;
  const { gameId, players, startingLife, seed, lobbyName, engine } = value;
  if (typeof gameId !== 'string' || gameId === '') return null;
  if (!Array.isArray(players) || players.length !== 4 || !players.every(isRecord)) return null;
  if (!players.some((seat) => seat.id === userId && seat.local === true)) return null;
  if (typeof startingLife !== 'number' || !Number.isFinite(startingLife)) return null;
  if (typeof seed !== 'number' || !Number.isFinite(seed)) return null;
  return {
    players: players as unknown as TablePlayerSetup[],
    startingLife,
    seed,
    gameId,
    lobbyName: typeof lobbyName === 'string' ? lobbyName : '',
    engine: typeof engine === 'string' ? engine : 'tabletop',
    leagueEligible: value.leagueEligible === true,
  };
}

/** Writes the running game under the user's key, or removes the key when none runs; a storage
 *  failure (quota, private mode) is ignored, as the game goes on without it. */
export function recordActiveGame(storage: KeyValueStorage, userId: string, game: ActiveGame | null): void {
  try {
    if (game) storage.setItem(activeGameKey(userId), JSON.stringify(game));
    else storage.removeItem(activeGameKey(userId));
  } catch {
    // Not being able to resume after a reload is the only loss.
  }
}
