/**
 * Readers of Vintage Cube drafts: the stored sessions of local play, the views the services answer,
 * their players, matches and the menu's rows.
 */
import type {
  DraftEngine,
  DraftMatch,
  DraftPhase,
  DraftPlayer,
  DraftPlayerSummary,
  DraftSession,
  DraftView,
  DraftViewMatch,
} from '../../draft';
import { COUNT, fieldsOf, ignoredNote, isRecord, readList, readText, TIME, UINT32, type ReadNote } from './fields';
import { readAnswerList } from './answers';
import { withoutUndefined } from './users';

const PHASES: readonly DraftPhase[] = ['waiting', 'drafting', 'building', 'playing', 'finished'];
const ENGINES: readonly DraftEngine[] = ['tabletop', 'forge'];
const SIZE = { min: 2, max: 8 } as const;

/** The fields every draft player has, whether whole or summarised. */
function playerFields(value: Record<string, unknown>, note: ReadNote) {
  const f = fieldsOf(value, note);
  return { id: value.id as string, name: f.text('name'), avatar: f.text('avatar', 'P'), bot: f.flag('bot'), f };
}

/** A draft player with pool and deck, or undefined without a text id. */
export function readDraftPlayer(value: unknown, note: ReadNote = ignoredNote()): DraftPlayer | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const { f, ...player } = playerFields(value, note);
  return { ...player, pool: f.texts('pool'), deck: f.texts('deck'), ready: f.flag('ready') };
}

/** A player as another user sees them: the pool only as a count. */
export function readDraftPlayerSummary(value: unknown, note: ReadNote = ignoredNote()): DraftPlayerSummary | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const { f, ...player } = playerFields(value, note);
  return { ...player, ready: f.flag('ready'), poolCount: f.number('poolCount', COUNT, 0) };
}

/** A bracket match, or undefined without a text id and a first player. */
export function readDraftMatch(value: unknown, note: ReadNote = ignoredNote()): DraftViewMatch | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const players = value.players;
  if (!Array.isArray(players) || typeof players[0] !== 'string') return undefined;
  const f = fieldsOf(value, note);
  const second = typeof players[1] === 'string' ? players[1] : null;
  if (players.length !== 2 || (players[1] !== null && second === null)) note.damaged = true;
  const match: DraftViewMatch = withoutUndefined({
    id: value.id,
    round: f.number('round', COUNT, 0),
    players: [players[0], second] as [string, string | null],
    votes: f.textMap('votes'),
    winnerId: f.textOrNull('winnerId'),
    seed: f.number('seed', UINT32, 0),
    gameNumber: f.optNumber('gameNumber', COUNT),
  });
  if (f.has('decks')) match.decks = readDeckMap(f.raw('decks'), note);
  return match;
}

function readDeckMap(value: unknown, note: ReadNote): Record<string, string[]> {
  const out: Record<string, string[]> = Object.create(null);
  if (!isRecord(value)) {
    note.damaged = true;
    return out;
  }
  for (const key of Object.keys(value)) {
    const deck = value[key];
    if (Array.isArray(deck)) out[key] = readList(deck, readText, note);
    else note.damaged = true;
  }
  return out;
}

/** The fields a session and a view share. */
function draftFields(value: Record<string, unknown>, note: ReadNote) {
  const f = fieldsOf(value, note);
  return {
    f,
    shared: {
      id: value.id as string,
      name: f.text('name'),
      hostId: f.text('hostId'),
      size: f.number('size', SIZE, 2),
      engine: f.oneOf('engine', ENGINES, 'tabletop'),
      phase: f.oneOf('phase', PHASES, 'waiting'),
      round: f.number('round', COUNT, 0),
      pick: f.number('pick', COUNT, 0),
    },
    counters: { revision: f.number('revision', COUNT, 0), championId: f.textOrNull('championId') },
  };
}

/**
 * A draft as the services answer it, or undefined without a text id. Without a readable own
 * player the view has an empty one, so the page shows the draft and the user their empty pool.
 */
export function readDraftView(value: unknown, note: ReadNote = ignoredNote()): DraftView | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const { f, shared, counters } = draftFields(value, note);
  const me = readDraftPlayer(f.raw('me'), note);
  if (!me) note.damaged = true;
  const lastActivityAt = f.optNumber('lastActivityAt', TIME);
  return withoutUndefined({
    ...shared,
    players: f.list('players', readDraftPlayerSummary),
    matches: f.list('matches', readDraftMatch),
    ...counters,
    me: me ?? { id: '', name: '', avatar: 'P', bot: false, pool: [], deck: [], ready: false },
    pack: f.texts('pack'),
    locked: f.flag('locked'),
    waitingFor: f.texts('waitingFor'),
    lastActivityAt,
  });
}

/**
 * A stored local draft, or undefined without a text id. An activity time that is present but
 * unreadable reads as `LATEST_TIME`, ahead of any clock, and a missing one is absent: the load
 * stamps either with the present instead of removing a draft in play.
 */
export function readDraftSession(value: unknown, note: ReadNote = ignoredNote()): DraftSession | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const { f, shared, counters } = draftFields(value, note);
  const packs = f.list('packs', (pack, packNote) =>
    Array.isArray(pack) ? readList(pack, readText, packNote) : undefined,
  );
  const matches: DraftMatch[] = f.list('matches', readDraftMatch).map(({ decks: _decks, ...match }) => match);
  return withoutUndefined({
    ...shared,
    seed: f.number('seed', UINT32, 0),
    players: f.list('players', readDraftPlayer),
    stock: f.texts('stock'),
    packs,
    pending: f.textMap('pending'),
    matches,
    ...counters,
    lastActivityAt: f.optStamp('lastActivityAt'),
  });
}

/** A row of the draft menu, or undefined without a text id. */
export function readDraftListRow(
  value: unknown,
  note: ReadNote = ignoredNote(),
): { id: string; name: string; phase: DraftPhase } | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const f = fieldsOf(value, note);
  return { id: value.id, name: f.text('name'), phase: f.oneOf('phase', PHASES, 'waiting') };
}

/** The rows of the draft menu's answer; undefined when it is not a list of them. */
export const readDraftList = (value: unknown) => readAnswerList(value, readDraftListRow);

/** What a draft match start answers: the game's id and engine, or undefined without an id. */
export function readMatchStart(value: unknown): { gameId: string; engine: DraftEngine } | undefined {
  if (!isRecord(value) || typeof value.gameId !== 'string') return undefined;
  return { gameId: value.gameId, engine: fieldsOf(value, ignoredNote()).oneOf('engine', ENGINES, 'tabletop') };
}
