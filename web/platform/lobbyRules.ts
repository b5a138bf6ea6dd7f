import { checkActionDeck, checkLobbySettings, checkSettingsPatch, LOBBY_PATCH_FIELDS } from './readers';
import type { Deck, DeckEntry, Lobby, LobbySeat, LobbySettings, LobbySettingsPatch, UserProfile } from './records';

/** What a lobby change may draw on: the time, fresh ids and random numbers. */
export interface LobbyContext {
  now: number;
  randomUUID(): string;
  randomUint32(): number;
}

/** Record ids are a kind and a random UUID. */
export const newId = (ctx: Pick<LobbyContext, 'randomUUID'>, kind: string) => `${kind}-${ctx.randomUUID()}`;

/** The deck fields a seat copies when its player chooses a deck. */
export type SeatDeck = Pick<Deck, 'id' | 'name' | 'commander' | 'cards'>;

export type LobbyChange =
  | { type: 'join'; user: UserProfile; password: string }
  | { type: 'add-bot' }
  | { type: 'deck'; userId: string; deck: SeatDeck }
  | { type: 'ready'; userId: string; ready: boolean }
  | { type: 'message'; author: string; text: string }
  | { type: 'settings'; hostId: string; patch: LobbySettingsPatch }
  | { type: 'kick'; hostId: string; playerId: string }
  | { type: 'start'; hostId: string }
  | { type: 'touch' };

type Colour = 'W' | 'U' | 'B' | 'R' | 'G';
interface BotRow {
  name: string;
  commander: string;
  colours: Colour[];
}

/** Development players by the number of seats before them. */
const BOT_TABLE: BotRow[] = [
  { name: 'Mira Vale', commander: 'Muldrotha, the Gravetide', colours: ['U', 'B', 'G'] },
  { name: 'Orin', commander: 'Isshin, Two Heavens as One', colours: ['W', 'B', 'R'] },
  { name: 'Nia', commander: 'Lathril, Blade of the Elves', colours: ['B', 'G'] },
];
const BASIC_OF: Record<Colour, string> = { W: 'Plains', U: 'Island', B: 'Swamp', R: 'Mountain', G: 'Forest' };
const LIBRARY_SIZE = 99;

function botRow(seatsBefore: number): BotRow {
  if (seatsBefore <= 1) return BOT_TABLE[0];
  if (seatsBefore <= 3) return BOT_TABLE[seatsBefore - 1];
  return { name: `Player ${seatsBefore + 1}`, commander: "Atraxa, Praetors' Voice", colours: [] };
}

/** The 99 basic lands a bot plays with when its seat carries no cards. */
export function botLibrary(commander: string): DeckEntry[] {
  const colours = BOT_TABLE.find((row) => row.commander === commander)?.colours ?? [];
  const lands = colours.length === 0 ? ['Wastes'] : colours.map((c) => BASIC_OF[c]);
  const each = Math.floor(LIBRARY_SIZE / lands.length);
  const extra = LIBRARY_SIZE % lands.length;
  return lands.map((name, i) => ({ name, quantity: each + (i < extra ? 1 : 0) }));
}

const initials = (name: string) => name.slice(0, 2).toUpperCase();

/** A seat for a user, copying what the lobby room shows of them. */
export function seatFor(user: UserProfile, host: boolean, ctx: LobbyContext): LobbySeat {
  return {
    id: newId(ctx, 'seat'),
    userId: user.id,
    username: user.username,
    displayName: user.displayName,
    avatar: user.avatar,
    avatarImage: user.avatarImage,
    accentColor: user.accentColor,
    xp: user.xp,
    level: user.level,
    gamesPlayed: user.gamesPlayed,
    gamesWon: user.gamesWon,
    honor: user.honor,
    badge: user.badge,
    deckId: null,
    deckName: null,
    commander: null,
    ready: false,
    host,
    bot: user.id.startsWith('bot-'),
  };
}

/** A ready bot seat. Its number starts at the seat count and skips numbers a remaining seat holds. */
export function botSeat(lobby: Lobby, ctx: LobbyContext): LobbySeat {
  const seatsBefore = lobby.players.length;
  const row = botRow(seatsBefore);
  let number = seatsBefore;
  while (lobby.players.some((seat) => seat.userId === `bot-${number}`)) number += 1;
  return {
    id: newId(ctx, 'seat'),
    userId: `bot-${number}`,
    username: row.name.toLowerCase().replace(/\s+/g, ''),
    displayName: row.name,
    avatar: initials(row.name),
    deckId: `bot-deck-${number}`,
    deckName: `${row.name}'s Commander deck`,
    commander: row.commander,
    ready: true,
    host: false,
    bot: true,
  };
}

/**
 * A new waiting lobby with its host seated. Settings of the wrong kind are refused naming the
 * field; a blank name fails. The engine is not stored locally.
 */
export function newLobby(user: UserProfile, given: LobbySettings, ctx: LobbyContext): Lobby {
  const { engine: _engine, ...settings } = checkLobbySettings(given);
  const name = settings.name.trim();
  if (name === '') throw new Error('Lobby name is required.');
  const lobby: Lobby = {
    id: newId(ctx, 'lobby'),
    code: ctx.randomUUID().replace(/-/g, '').slice(0, 6).toUpperCase(),
    hostId: user.id,
    ...settings,
    name,
    description: settings.description.trim(),
    tags: [
      settings.format === 'Commander' ? 'Commander' : 'Constructed',
      `Bracket ${settings.bracket}`,
      settings.privacy === 'private' ? 'Invite only' : 'Open',
    ],
    status: 'waiting',
    players: [],
    messages: [
      {
        id: newId(ctx, 'message'),
        author: 'Quillmere',
        text: 'Lobby created. Choose a deck and ready up.',
        createdAt: ctx.now,
      },
    ],
    createdAt: ctx.now,
  };
  lobby.players.push(seatFor(user, true, ctx));
  return lobby;
}

const isHostSeat = (lobby: Lobby, seat: LobbySeat) => seat.host || seat.userId === lobby.hostId;

/**
 * Applies one change to a lobby in place. Every check runs before anything is written, so a
 * refused change leaves the lobby as it was.
 */
export function applyLobbyChange(lobby: Lobby, change: LobbyChange, ctx: LobbyContext): void {
  const seatOf = (userId: string) => lobby.players.find((seat) => seat.userId === userId);
  const requireHost = (hostId: string, text: string) => {
    if (hostId !== lobby.hostId) throw new Error(text);
  };
  switch (change.type) {
    case 'join': {
      if (lobby.password !== '' && lobby.password !== undefined && lobby.password !== change.password) {
        throw new Error('Lobby password is incorrect.');
      }
      if (seatOf(change.user.id)) return;
      if (lobby.players.length >= lobby.maxPlayers) throw new Error('This lobby is full.');
      lobby.players.push(seatFor(change.user, false, ctx));
      return;
    }
    case 'add-bot':
      if (lobby.players.length >= lobby.maxPlayers) throw new Error('Every player slot is occupied.');
      lobby.players.push(botSeat(lobby, ctx));
      return;
    case 'deck': {
      const seat = seatOf(change.userId);
      if (!seat) throw new Error('You are not in this lobby.');
      const deck = checkActionDeck(change.deck);
      seat.deckId = deck.id;
      seat.deckName = deck.name;
      seat.commander = deck.commander;
      seat.cards = deck.cards;
      seat.ready = false;
      return;
    }
    case 'ready': {
      const seat = seatOf(change.userId);
      if (!seat || !seat.deckId) throw new Error('Choose a deck before becoming ready.');
      seat.ready = change.ready === true;
      return;
    }
    case 'message': {
      const text = String(change.text ?? '').trim();
      if (text === '') return;
      lobby.messages.push({ id: newId(ctx, 'message'), author: change.author, text, createdAt: ctx.now });
      return;
    }
    case 'settings': {
      requireHost(change.hostId, 'Only the host can change lobby settings.');
      const patch = checkSettingsPatch(change.patch) as Record<string, unknown>;
      const target = lobby as unknown as Record<string, unknown>;
      for (const field of LOBBY_PATCH_FIELDS) if (Object.hasOwn(patch, field)) target[field] = patch[field];
      return;
    }
    case 'kick': {
      requireHost(change.hostId, 'Only the host can remove players.');
      lobby.players = lobby.players.filter((seat) => seat.id !== change.playerId || isHostSeat(lobby, seat));
      return;
    }
    case 'start': {
      requireHost(change.hostId, 'Only the host can start the game.');
      if (lobby.players.length < lobby.maxPlayers || lobby.players.some((seat) => !seat.ready)) {
        throw new Error('Fill every seat and make sure every player is ready.');
      }
      lobby.status = 'in-game';
      lobby.gameSeed = ctx.randomUint32() >>> 0 || 1;
      return;
    }
    case 'touch':
      return;
  }
}
