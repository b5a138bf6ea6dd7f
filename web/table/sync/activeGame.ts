import type { KeyValueStorage } from '../../platform/storage';
import type { TablePlayerSetup } from '../types';

/** The running game that the shell hands to a table (or to the Forge client when its engine says so). */
export interface ActiveGame {
  players: TablePlayerSetup[];
  startingLife: number;
  lobbyName: string;
  gameId: string;
  seed: number;
  engine: 'tabletop' | 'forge';
  leagueEligible: boolean;
}

/** Where the shell keeps an online user's running game, so a reload can resume it. */
export const activeGameKey = (userId: string) => `quillmere.active-game.${userId}`;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const own = (fields: Record<string, unknown>, key: string) => (Object.hasOwn(fields, key) ? fields[key] : undefined);
const isNumber = (value: unknown) => typeof value === 'number' && Number.isFinite(value);
const optionalText = (value: unknown) => value === undefined || typeof value === 'string';

function isSeat(value: unknown): value is TablePlayerSetup {
  if (!isRecord(value)) return false;
  const cards = own(value, 'cards');
  const colors = own(value, 'manaColors');
  return (
    typeof own(value, 'id') === 'string' &&
    typeof own(value, 'name') === 'string' &&
    typeof own(value, 'avatar') === 'string' &&
    typeof own(value, 'commander') === 'string' &&
    typeof own(value, 'local') === 'boolean' &&
    optionalText(own(value, 'avatarImage')) &&
    optionalText(own(value, 'accentColor')) &&
    optionalText(own(value, 'commanderManaCost')) &&
    (colors === undefined || (Array.isArray(colors) && colors.every((c) => typeof c === 'string'))) &&
    Array.isArray(cards) &&
    cards.every(
      (entry) =>
        isRecord(entry) &&
        typeof own(entry, 'name') === 'string' &&
        isNumber(own(entry, 'quantity')) &&
        optionalText(own(entry, 'manaCost')),
    )
  );
}

/** A stored record read as an `ActiveGame`, or undefined when any field is missing or of another type. */
function asActiveGame(value: unknown): ActiveGame | undefined {
  if (!isRecord(value)) return undefined;
  const players = own(value, 'players');
  const engine = own(value, 'engine');
  const ok =
    Array.isArray(players) &&
    players.every(isSeat) &&
    isNumber(own(value, 'startingLife')) &&
    typeof own(value, 'lobbyName') === 'string' &&
    typeof own(value, 'gameId') === 'string' &&
    isNumber(own(value, 'seed')) &&
    (engine === 'tabletop' || engine === 'forge') &&
    typeof own(value, 'leagueEligible') === 'boolean';
  return ok ? (value as unknown as ActiveGame) : undefined;
}

/**
 * The running game to resume at start: only online, and only a stored four-seat game with a game id
 * in which the user's own seat is the local one. Anything else, unreadable text included, is none.
 */
export function restoreActiveGame(storage: KeyValueStorage, userId: string, online: boolean): ActiveGame | null {
  if (!online) return null;
  let stored: unknown;
  try {
    const text = storage.getItem(activeGameKey(userId));
    if (text === null) return null;
    stored = JSON.parse(text);
  } catch {
    return null;
  }
  const game = asActiveGame(stored);
  if (!game || game.gameId === '' || game.players.length !== 4) return null;
  return game.players.some((seat) => seat.id === userId && seat.local) ? game : null;
}

/** Writes the running game of a signed-in online user, or removes the record when none runs; failures are ignored. */
export function storeActiveGame(storage: KeyValueStorage, userId: string, game: ActiveGame | null): void {
  try {
    if (game) storage.setItem(activeGameKey(userId), JSON.stringify(game));
    else storage.removeItem(activeGameKey(userId));
  } catch {
    // A full or unavailable storage only costs the resume after a reload.
  }
}
