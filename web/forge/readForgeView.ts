import { readLeagueRank } from '../platform/readers';
import type {
  ForgeCard,
  ForgeCombat,
  ForgeCommander,
  ForgeCommanderDamage,
  ForgeGameView,
  ForgeSeat,
  ForgeStackEntry,
  ForgeStatus,
} from './types';

// An answer of the service is untrusted: every field is checked and copied, lists are capped so
// a damaged answer cannot make the view do unbounded work.
const MAX_ITEMS = 2000;
const STATUSES: readonly ForgeStatus[] = [
  'available',
  'connecting',
  'starting',
  'playing',
  'finished',
  'error',
  'closed',
];

type Json = Record<string, unknown>;
const isRecord = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const own = (record: Json, key: string): unknown => (Object.hasOwn(record, key) ? record[key] : undefined);
const text = (record: Json, key: string): string | undefined => {
  const value = own(record, key);
  return typeof value === 'string'
    ? value
    : typeof value === 'number' && Number.isFinite(value)
      ? String(value)
      : undefined;
};
const num = (record: Json, key: string): number | undefined => {
  const value = own(record, key);
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
};
const list = <T>(value: unknown, read: (item: unknown) => T | undefined): T[] => {
  if (!Array.isArray(value)) return [];
  const out: T[] = [];
  for (const item of value.slice(0, MAX_ITEMS)) {
    const read1 = read(item);
    if (read1 !== undefined) out.push(read1);
  }
  return out;
};
const texts = (value: unknown): string[] => list(value, (item) => (typeof item === 'string' ? item : undefined));
/** A map of names to numbers, as own keys only, in a prototype-free object. */
const numbers = (value: unknown): Record<string, number> => {
  const out: Record<string, number> = Object.create(null);
  if (!isRecord(value)) return out;
  for (const key of Object.keys(value).slice(0, MAX_ITEMS)) {
    const n = value[key];
    if (typeof n === 'number' && Number.isFinite(n)) out[key] = n;
  }
  return out;
};
const stat = (record: Json, key: string): number | string | null => {
  const value = own(record, key);
  return (typeof value === 'number' && Number.isFinite(value)) || typeof value === 'string' ? value : null;
};

function readCard(value: unknown): ForgeCard | undefined {
  if (!isRecord(value)) return undefined;
  const id = text(value, 'id');
  if (id === undefined) return undefined;
  return {
    id,
    name: text(value, 'name') ?? 'Face down',
    tapped: own(value, 'tapped') === true,
    power: stat(value, 'power'),
    toughness: stat(value, 'toughness'),
    counters: numbers(own(value, 'counters')),
    chosenColors: texts(own(value, 'chosenColors')),
    protection: texts(own(value, 'protection')),
  };
}

function readCommander(value: unknown): ForgeCommander | undefined {
  if (!isRecord(value)) return undefined;
  return { id: text(value, 'id') ?? '', name: text(value, 'name') ?? '', tax: num(value, 'tax') ?? 0 };
}

function readDamage(value: unknown): ForgeCommanderDamage | undefined {
  if (!isRecord(value)) return undefined;
  return {
    commanderId: text(value, 'commanderId') ?? '',
    owner: text(value, 'owner') ?? '',
    name: text(value, 'name') ?? '',
    damage: num(value, 'damage') ?? 0,
  };
}

function readSeat(value: unknown): ForgeSeat | undefined {
  if (!isRecord(value)) return undefined;
  const id = text(value, 'id');
  if (id === undefined) return undefined;
  const life = num(value, 'life');
  const handCount = num(value, 'handCount');
  const libraryCount = num(value, 'libraryCount');
  return {
    id,
    forgeId: text(value, 'forgeId') ?? '',
    ...(life !== undefined ? { life } : {}),
    counters: numbers(own(value, 'counters')),
    mana: numbers(own(value, 'mana')),
    ...(handCount !== undefined ? { handCount } : {}),
    ...(libraryCount !== undefined ? { libraryCount } : {}),
    graveyard: list(own(value, 'graveyard'), readCard),
    exile: list(own(value, 'exile'), readCard),
    command: list(own(value, 'command'), readCard),
    commanders: list(own(value, 'commanders'), readCommander),
    battlefield: list(own(value, 'battlefield'), readCard),
    commanderDamage: list(own(value, 'commanderDamage'), readDamage),
  };
}

function readStackEntry(value: unknown): ForgeStackEntry | undefined {
  if (!isRecord(value)) return undefined;
  const id = text(value, 'id');
  if (id === undefined) return undefined;
  const source = text(value, 'source');
  return { id, ...(source ? { source } : {}), description: text(value, 'description') ?? '' };
}

function readCombat(value: unknown): ForgeCombat | undefined {
  if (!isRecord(value)) return undefined;
  const attacker = text(value, 'attacker');
  if (attacker === undefined) return undefined;
  return {
    attacker,
    defender: text(value, 'defender') ?? '',
    defenderKind: own(value, 'defenderKind') === 'player' ? 'player' : 'card',
    blockers: texts(own(value, 'blockers')),
    blocked: own(value, 'blocked') === true,
  };
}

/** Choice labels as own string properties only: "__proto__" or "constructor" label nothing. */
function readLabels(value: unknown): Record<string, string> {
  const out: Record<string, string> = Object.create(null);
  if (!isRecord(value)) return out;
  for (const key of Object.keys(value).slice(0, MAX_ITEMS)) {
    const label = value[key];
    if (typeof label === 'string') out[key] = label;
  }
  return out;
}

/** Turns a service answer into a `ForgeGameView`, or undefined when it has no known status. */
export function readForgeView(value: unknown): ForgeGameView | undefined {
  if (!isRecord(value)) return undefined;
  const status = own(value, 'status');
  if (typeof status !== 'string' || !STATUSES.includes(status as ForgeStatus)) return undefined;
  const view: ForgeGameView = { status: status as ForgeStatus };
  const message = text(value, 'message');
  if (message !== undefined && message !== '') view.message = message;
  const winner = text(value, 'winner');
  if (winner) view.winner = winner;
  const league = own(value, 'league');
  if (isRecord(league)) {
    const reason = text(league, 'reason');
    // Points that were not sent stay absent: the screen shows none rather than a zero.
    const points = num(league, 'points');
    const winBonus = num(league, 'winBonus');
    view.league =
      reason !== undefined
        ? { reason }
        : { ...(points !== undefined ? { points } : {}), ...(winBonus !== undefined ? { winBonus } : {}) };
  }
  const progress = own(value, 'leagueProgress');
  if (isRecord(progress)) {
    const points = num(progress, 'points');
    view.leagueProgress = { rank: readLeagueRank(own(progress, 'rank')), ...(points !== undefined ? { points } : {}) };
  }
  if (status !== 'playing') return view;

  const combat = own(value, 'combat');
  const hand = own(value, 'handReveal');
  const vote = own(value, 'voteReveal');
  return {
    ...view,
    prompt: text(value, 'prompt') ?? '',
    type: text(value, 'type') ?? '',
    seat: text(value, 'seat') ?? '',
    pending: own(value, 'pending') === true,
    activeSeat: text(value, 'activeSeat') ?? '',
    turn: num(value, 'turn') ?? 0,
    phase: text(value, 'phase') ?? '',
    choices: texts(own(value, 'choices')),
    labels: readLabels(own(value, 'labels')),
    instruction: text(value, 'instruction') ?? '',
    selection: texts(own(value, 'selection')),
    ...(num(value, 'amountMax') !== undefined ? { amountMax: num(value, 'amountMax') } : {}),
    players: list(own(value, 'players'), readSeat),
    hand: list(own(value, 'hand'), readCard),
    stack: list(own(value, 'stack'), readStackEntry),
    combat: Array.isArray(combat) ? list(combat, readCombat) : list([combat], readCombat),
    ...(isRecord(hand)
      ? {
          handReveal: {
            id: text(hand, 'id') ?? '',
            owner: text(hand, 'owner') ?? '',
            cards: texts(own(hand, 'cards')),
          },
        }
      : {}),
    ...(isRecord(vote)
      ? {
          voteReveal: {
            id: text(vote, 'id') ?? '',
            source: text(vote, 'source') ?? '',
            ballots: texts(own(vote, 'ballots')),
          },
        }
      : {}),
  };
}
