import { COUNT, fieldsOf, inRange, isRecord, type ReadNote } from '../../platform/readers';
import { readStoredObject, saveStored, type DamageKeeping, type Salvaged } from '../../platform/storage';
import { MANA_COLORS, type ManaColor, type TableDeckEntry, type TablePlayerSetup } from '../types';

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
/** Where a damaged running-game record is kept before it is written over or removed. */
export const ACTIVE_GAME_BACKUP_KEY = 'quillmere.active-game.backup.v1';

const ENGINES = ['tabletop', 'forge'] as const;
const FINITE = { fraction: true } as const;

/** Thrown inside the reader for what cannot be mended; caught at its top. */
class Unusable extends Error {}

const isText = (value: unknown): value is string => typeof value === 'string';

/**
 * A deck entry of a seat. Every client builds the table from the same seats, so an entry that
 * cannot be read cannot be left out either: the record is unusable.
 */
function readEntry(value: unknown, note: ReadNote): TableDeckEntry {
  if (!isRecord(value) || !isText(value.name) || !inRange(value.quantity, COUNT)) throw new Unusable();
  const manaCost = fieldsOf(value, note).optText('manaCost');
  return { name: value.name, quantity: value.quantity, ...(manaCost !== undefined ? { manaCost } : {}) };
}

/**
 * A seat. What the table is built from (id, commander, cards, the local mark) must be whole; what
 * only shows (name, avatar, picture, colour) and what an online game leaves empty anyway (the
 * commander's cost and colours) is mended.
 */
function readSeat(value: unknown, note: ReadNote): TablePlayerSetup {
  if (!isRecord(value)) throw new Unusable();
  const { id, commander, local, cards } = value;
  if (!isText(id) || !isText(commander) || typeof local !== 'boolean' || !Array.isArray(cards)) throw new Unusable();
  const f = fieldsOf(value, note);
  const avatarImage = f.optText('avatarImage');
  const accentColor = f.optText('accentColor');
  const commanderManaCost = f.optText('commanderManaCost');
  const manaColors = f.optList('manaColors', (color) =>
    MANA_COLORS.includes(color as ManaColor) ? (color as ManaColor) : undefined,
  );
  return {
    id,
    name: f.text('name'),
    avatar: f.text('avatar'),
    ...(avatarImage !== undefined ? { avatarImage } : {}),
    ...(accentColor !== undefined ? { accentColor } : {}),
    commander,
    ...(commanderManaCost !== undefined ? { commanderManaCost } : {}),
    ...(manaColors !== undefined ? { manaColors } : {}),
    cards: cards.map((entry) => readEntry(entry, note)),
    local,
  };
}

/**
 * A stored running game, mended where it can be, or undefined. Its seats, starting life, game id
 * and seed decide the table every client replays the history on, so damage there makes it
 * unusable; the lobby's name and the league flag only show, and take their empty values.
 */
export function readActiveGame(value: unknown, note: ReadNote): ActiveGame | undefined {
  try {
    if (!isRecord(value)) throw new Unusable();
    const { players, startingLife, gameId, seed } = value;
    if (!Array.isArray(players) || !inRange(startingLife, FINITE) || !isText(gameId) || !inRange(seed, FINITE)) {
      throw new Unusable();
    }
    const f = fieldsOf(value, note);
    const engine = f.raw('engine');
    if (engine !== undefined && !ENGINES.includes(engine as never)) throw new Unusable();
    return {
      players: players.map((seat) => readSeat(seat, note)),
      startingLife,
      lobbyName: f.text('lobbyName'),
      gameId,
      seed,
      engine: (engine as ActiveGame['engine'] | undefined) ?? 'tabletop',
      leagueEligible: f.flag('leagueEligible'),
    };
  } catch (error) {
    if (!(error instanceof Unusable)) throw error;
    note.damaged = true;
    return undefined;
  }
}

function salvageActiveGame(record: Record<string, unknown>): Salvaged<ActiveGame | undefined> {
  const note: ReadNote = { damaged: false };
  const value = readActiveGame(record, note);
  return { value, damaged: note.damaged };
}

/** The stored record as the store reads it; storage that cannot be read counts as holding nothing. */
function readRecord(keeping: DamageKeeping, userId: string) {
  try {
    return readStoredObject(keeping, activeGameKey(userId), ACTIVE_GAME_BACKUP_KEY, salvageActiveGame);
  } catch {
    return { kind: 'absent' } as const;
  }
}

/**
 * The running game to resume at start: only online, and only a stored four-seat game with a game id
 * in which the user's own seat is the local one. Anything else, unreadable text included, is none.
 * A damaged record is kept (under the backup key, or in the backup database) before anything can
 * write over it or remove it.
 */
export function restoreActiveGame(keeping: DamageKeeping, userId: string, online: boolean): ActiveGame | null {
  if (!online) return null;
  const stored = readRecord(keeping, userId);
  if (stored.kind !== 'object' || stored.value === undefined) return null;
  const game = stored.value;
  if (game.gameId === '' || game.players.length !== 4) return null;
  return game.players.some((seat) => seat.id === userId && seat.local) ? game : null;
}

/**
 * Writes the running game of a signed-in online user, or removes the record when none runs; a
 * damaged record that is not kept anywhere yet is neither written over nor removed. Failures are
 * ignored: they only cost the resume after a reload.
 */
export function storeActiveGame(keeping: DamageKeeping, userId: string, game: ActiveGame | null): void {
  const key = activeGameKey(userId);
  try {
    if (game) {
      saveStored(keeping.storage, key, JSON.stringify(game));
      return;
    }
    const stored = readRecord(keeping, userId);
    const damaged = stored.kind === 'unreadable' || (stored.kind === 'object' && stored.repaired);
    if (damaged && !stored.mayWrite) return;
    keeping.storage.removeItem(key);
  } catch {
    // A full or unavailable storage, or a damaged record still waiting to be kept.
  }
}
