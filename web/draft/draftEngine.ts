import { seededShuffle } from '../shared/seededShuffle';
import { advanceBracket, seedFirstRound } from './bracket';
import type { DraftAction, DraftOptions, DraftPlayer, DraftSession, DraftUser, DraftView } from './types';

const PACK_SIZE = 15;
const PACKS_PER_PLAYER = 3;
const BOT_MAIN_DECK = 23;
const BOT_BASICS = ['Plains', 'Island', 'Swamp', 'Mountain', 'Forest'];
const BOT_BASIC_COUNT = 17;
export const BASIC_LANDS: readonly string[] = ['Plains', 'Island', 'Swamp', 'Mountain', 'Forest', 'Wastes'];

// Maps keyed by user ids are written as own properties, so an id such as "__proto__" stays a key.
const setOwn = <T>(map: Record<string, T>, key: string, value: T) =>
  Object.defineProperty(map, key, { value, enumerable: true, writable: true, configurable: true });
const hasOwn = (map: Record<string, unknown>, key: string) => Object.hasOwn(map, key);

function newPlayer(user: DraftUser): DraftPlayer {
  return {
    id: user.id,
    name: String(user.name || user.displayName || user.username || '').slice(0, 40),
    avatar: String(user.avatar || 'P').slice(0, 4),
    bot: false,
    pool: [],
    deck: [],
    ready: false,
  };
}

/** A new draft in its waiting phase, with the host seated and the card list shuffled into the stock. */
export function createDraft(
  id: string,
  host: DraftUser,
  options: DraftOptions,
  seed: number,
  cardList: readonly string[],
): DraftSession {
  const size = options.size;
  if (!Number.isInteger(size) || size < 2 || size > 8) throw new Error('Choose 2–8 players.');
  const name = typeof options.name === 'string' ? options.name.trim() : '';
  if (name === '') throw new Error('Enter a lobby name.');
  if (cardList.length < size * PACK_SIZE * PACKS_PER_PLAYER || new Set(cardList).size !== cardList.length) {
    throw new Error('The cube list is incomplete or contains duplicates.');
  }
  const uintSeed = seed >>> 0;
  return {
    id,
    name: name.slice(0, 80),
    hostId: host.id,
    size,
    engine: options.engine === 'forge' ? 'forge' : 'tabletop',
    seed: uintSeed,
    phase: 'waiting',
    round: 0,
    pick: 0,
    players: [newPlayer(host)],
    stock: seededShuffle(cardList, uintSeed),
    packs: [],
    pending: {},
    matches: [],
    revision: 0,
    championId: null,
  };
}

function dealPacks(session: DraftSession): void {
  session.packs = session.players.map(() => session.stock.splice(0, PACK_SIZE));
  session.pending = {};
  session.pick = 0;
}

function botDeck(pool: readonly string[]): string[] {
  const basics = Array.from({ length: BOT_BASIC_COUNT }, (_, i) => BOT_BASICS[i % BOT_BASICS.length]);
  return [...pool.slice(0, BOT_MAIN_DECK), ...basics];
}

/** Bots pick the first card they hold; once everybody has picked, the picks land and packs move. */
function resolvePicks(session: DraftSession): void {
  session.players.forEach((player, seat) => {
    if (player.bot && !hasOwn(session.pending, player.id) && session.packs[seat]?.length) {
      setOwn(session.pending, player.id, session.packs[seat][0]);
    }
  });
  if (session.players.some((player) => !hasOwn(session.pending, player.id))) return;
  session.players.forEach((player, seat) => {
    const card = session.pending[player.id];
    player.pool.push(card);
    const pack = session.packs[seat];
    pack.splice(pack.indexOf(card), 1);
  });
  session.pending = {};
  session.pick += 1;
  if (session.pick === PACK_SIZE) {
    session.round += 1;
    if (session.round === PACKS_PER_PLAYER) {
      session.phase = 'building';
      session.packs = [];
      session.stock = [];
      for (const player of session.players) {
        if (!player.bot) continue;
        player.deck = botDeck(player.pool);
        player.ready = true;
      }
    } else {
      dealPacks(session);
    }
    return;
  }
  const count = session.packs.length;
  // Packs go left in the first and third pack, right in the second.
  const from = session.round === 1 ? (i: number) => (i + 1) % count : (i: number) => (i - 1 + count) % count;
  const held = session.packs;
  session.packs = held.map((_, i) => held[from(i)]);
}

const isPlayerOf = (players: readonly (string | null)[], id: unknown) => typeof id === 'string' && players.includes(id);

/**
 * Applies one command of a user to a copy of the session and answers the copy. A refused command
 * throws its text and the session passed in stays as it was.
 */
export function applyDraftAction(session: DraftSession, user: DraftUser, action: DraftAction): DraftSession {
  const next = structuredClone(session);
  const type = (action as { type?: unknown })?.type;
  const player = next.players.find((p) => p.id === user.id);
  const isHost = user.id === next.hostId;
  if (type === 'join') {
    if (player) return next;
    if (next.phase !== 'waiting' || next.players.length >= next.size)
      throw new Error('This draft is full or already started.');
    next.players.push(newPlayer(user));
    next.revision += 1;
    return next;
  }
  if (!player) throw new Error('You are not in this draft.');
  switch (type) {
    case 'add-dev': {
      if (!isHost || next.phase !== 'waiting' || next.players.length >= next.size) {
        throw new Error('Only the host may add development players before drafting.');
      }
      const n = next.players.length;
      next.players.push({
        id: `bot-${next.id}-${n}`,
        name: `Dev drafter ${n}`,
        avatar: 'DV',
        bot: true,
        pool: [],
        deck: [],
        ready: false,
      });
      break;
    }
    case 'start':
      if (!isHost || next.phase !== 'waiting' || next.players.length < next.size) {
        throw new Error('Fill every seat before starting the draft.');
      }
      next.phase = 'drafting';
      dealPacks(next);
      break;
    case 'pick': {
      const pick = action as Extract<DraftAction, { type: 'pick' }>;
      if (next.phase !== 'drafting' || pick.round !== next.round || pick.pick !== next.pick) {
        throw new Error('This pack has changed. Refresh before picking.');
      }
      const pack = next.packs[next.players.indexOf(player)] ?? [];
      if (hasOwn(next.pending, player.id) || typeof pick.card !== 'string' || !pack.includes(pick.card)) {
        throw new Error('Choose an available card; your pick may already be locked.');
      }
      setOwn(next.pending, player.id, pick.card);
      resolvePicks(next);
      break;
    }
    case 'edit-deck':
      if (next.phase !== 'building') throw new Error('Deck building is no longer open.');
      break;
    case 'deck':
      submitDeck(next, player, (action as { cards?: unknown }).cards);
      break;
    case 'result': {
      const { matchId, winnerId } = action as Extract<DraftAction, { type: 'result' }>;
      if (next.engine === 'forge')
        throw new Error('Forge records the result automatically. Manual voting is disabled.');
      const match = next.phase === 'playing' ? next.matches.find((m) => m.id === matchId) : undefined;
      if (!match || !isPlayerOf(match.players, user.id) || !isPlayerOf(match.players, winnerId)) {
        throw new Error('Choose a winner from your own match.');
      }
      if (match.winnerId !== null) throw new Error('This result has already been confirmed.');
      setOwn(match.votes, user.id, winnerId);
      for (const id of match.players) {
        if (id !== null && next.players.find((p) => p.id === id)?.bot) setOwn(match.votes, id, winnerId);
      }
      const seated = match.players.filter((id): id is string => id !== null);
      if (seated.every((id) => hasOwn(match.votes, id) && match.votes[id] === winnerId)) {
        match.winnerId = winnerId;
        advanceBracket(next);
      }
      break;
    }
    case 'result-dev': {
      const { matchId, winnerId } = action as Extract<DraftAction, { type: 'result-dev' }>;
      const match = next.phase === 'playing' ? next.matches.find((m) => m.id === matchId) : undefined;
      const allBots =
        match?.players.every((id) => id === null || next.players.find((p) => p.id === id)?.bot === true) ?? false;
      if (!isHost || !match || match.winnerId !== null || !isPlayerOf(match.players, winnerId) || !allBots) {
        throw new Error('Only the host may simulate a development-only match.');
      }
      match.winnerId = winnerId;
      advanceBracket(next);
      break;
    }
    default:
      throw new Error('Unknown cube action.');
  }
  next.revision += 1;
  return next;
}

function submitDeck(session: DraftSession, player: DraftPlayer, cards: unknown): void {
  if (session.phase !== 'building' || !Array.isArray(cards) || cards.length < 40 || cards.length > 100) {
    throw new Error('Submit a deck of 40–100 cards.');
  }
  // Every entry is checked for being a name before any is checked against the pool.
  for (const card of cards) if (typeof card !== 'string') throw new Error('Invalid card name.');
  const unused = [...player.pool];
  for (const card of cards as string[]) {
    if (BASIC_LANDS.includes(card)) continue;
    const at = unused.indexOf(card);
    if (at < 0) throw new Error(`You did not draft ${card}.`);
    unused.splice(at, 1);
  }
  player.deck = [...(cards as string[])];
  player.ready = true;
  if (session.players.every((p) => p.ready)) {
    session.phase = 'playing';
    seedFirstRound(session);
  }
}

/** What one player may see of a draft: no stock, no other pack, no pending picks, no seed. */
export function draftViewFor(session: DraftSession, userId: string): DraftView {
  const seat = session.players.findIndex((p) => p.id === userId);
  if (seat < 0) throw new Error('Join the lobby to view this draft.');
  const drafting = session.phase === 'drafting';
  const locked = drafting && hasOwn(session.pending, userId);
  const { stock: _stock, packs: _packs, pending: _pending, seed: _seed, ...visible } = structuredClone(session);
  return {
    ...visible,
    players: visible.players.map(({ pool, deck: _deck, ...rest }) => ({ ...rest, poolCount: pool.length })),
    matches: visible.matches.map((match) => {
      if (session.engine !== 'tabletop' || !match.players.includes(userId)) return match;
      const decks: Record<string, string[]> = {};
      for (const id of match.players) {
        if (id === null) continue;
        setOwn(decks, id, [...(session.players.find((p) => p.id === id)?.deck ?? [])]);
      }
      return { ...match, decks };
    }),
    me: structuredClone(session.players[seat]),
    pack: drafting && !locked ? [...(session.packs[seat] ?? [])] : [],
    locked,
    waitingFor: session.players
      .filter((p) => !p.bot && !(drafting && hasOwn(session.pending, p.id)))
      .map((p) => p.name),
  };
}
