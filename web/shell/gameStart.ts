import { normalizeDeckEntries } from '../platform/deckList';
import { botLibrary } from '../platform/lobbyRules';
import type { Deck, DeckEntry, Lobby, LobbySeat } from '../platform/records';
import type { ManaColor, TablePlayerSetup } from '../table';
import type { ActiveGame } from '../table/sync';
import { checkDeckLimits } from './deckLimits';

/** What the start step reads of a catalog card. */
export interface CardFacts {
  manaCost: string;
  colorIdentity: readonly string[];
}

/** Looks up many names at once; the answer is keyed by the lower-case name. */
export type LookupCards = (names: readonly string[]) => Promise<ReadonlyMap<string, CardFacts | null>>;

/** A seat's commander and card list before any catalog data is added. */
export interface SeatSource {
  seat: LobbySeat;
  commander: string;
  cards: DeckEntry[];
  mine: boolean;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const seatCards = (seat: LobbySeat) => (Array.isArray(seat.cards) ? normalizeDeckEntries(seat.cards) : []);

/** The deck of mine a lobby plays: the one my seat chose, else my first, else none. */
export function myLobbyDeck(lobby: Lobby, myId: string, myDecks: readonly Deck[]): Deck | undefined {
  const mySeat = lobby.players.find((seat) => seat.userId === myId);
  return myDecks.find((deck) => deck.id === mySeat?.deckId) ?? myDecks[0];
}

/**
 * Each seat's commander and cards. Online only what the lobby carries counts, so every client
 * builds the same seats; locally my own seat may fall back to my stored deck. A list beyond the
 * deck limits is refused with its text.
 */
export function seatSources(lobby: Lobby, myId: string, myDecks: readonly Deck[], online: boolean): SeatSource[] {
  const myDeck = online ? undefined : myLobbyDeck(lobby, myId, myDecks);
  return lobby.players.map((seat) => {
    const mine = seat.userId === myId;
    let cards = seatCards(seat);
    if (cards.length === 0 && seat.bot) cards = botLibrary(text(seat.commander));
    else if (cards.length === 0 && mine && myDeck) cards = normalizeDeckEntries(myDeck.cards);
    checkDeckLimits(cards);
    const commander = text(seat.commander) || (mine ? text(myDeck?.commander) : '') || 'Unknown Commander';
    return { seat, commander, cards, mine };
  });
}

/** Every distinct non-empty name among the commanders and the cards, first spelling kept. */
export function namesToLook(sources: readonly SeatSource[]): string[] {
  const names = new Map<string, string>();
  for (const { commander, cards } of sources) {
    for (const name of [commander, ...cards.map((entry) => entry.name)]) {
      const trimmed = name.trim();
      if (trimmed !== '' && !names.has(trimmed.toLowerCase())) names.set(trimmed.toLowerCase(), trimmed);
    }
  }
  return Array.from(names.values());
}

const COLOUR_LETTERS: readonly ManaColor[] = ['W', 'U', 'B', 'R', 'G'];

/**
 * The table seats, in lobby order. Without `facts` nothing from the catalog is added: costs are
 * empty and no colours are named, the same on every client.
 */
export function tabletopSeats(
  sources: readonly SeatSource[],
  facts: ReadonlyMap<string, CardFacts | null> | null,
): TablePlayerSetup[] {
  const factOf = (name: string) => facts?.get(name.trim().toLowerCase()) ?? null;
  return sources.map(({ seat, commander, cards, mine }) => {
    const commanderFacts = factOf(commander);
    const identity = commanderFacts?.colorIdentity ?? [];
    return {
      id: seat.userId,
      name: text(seat.displayName) || text(seat.username),
      avatar: text(seat.avatar),
      avatarImage: seat.avatarImage,
      accentColor: seat.accentColor,
      commander,
      commanderManaCost: commanderFacts?.manaCost ?? '',
      manaColors: COLOUR_LETTERS.filter((letter) => identity.includes(letter)),
      cards: cards.map((entry) => ({
        name: entry.name,
        quantity: entry.quantity,
        manaCost: factOf(entry.name)?.manaCost ?? '',
      })),
      local: mine,
    };
  });
}

/** The seats of a Forge match: no cards, the engine deals them. */
export function forgeSeats(lobby: Lobby, myId: string): TablePlayerSetup[] {
  return lobby.players.map((seat) => ({
    id: seat.userId,
    name: text(seat.displayName) || text(seat.username),
    avatar: text(seat.avatar),
    avatarImage: seat.avatarImage,
    commander: text(seat.commander),
    local: seat.userId === myId,
    cards: [],
  }));
}

/** Everything the root needs to run the game of a started lobby: the running game itself. */
export type LobbyGame = ActiveGame;

/**
 * The game of a started lobby. A tabletop game looks up all names at once; online it adds no
 * catalog data at all, because two clients' catalogs may differ and the seats must be equal.
 */
export async function lobbyGame(
  lobby: Lobby,
  myId: string,
  myDecks: readonly Deck[],
  online: boolean,
  lookupCards: LookupCards,
): Promise<LobbyGame> {
  if (lobby.engine === 'forge') {
    return {
      players: forgeSeats(lobby, myId),
      startingLife: 40,
      lobbyName: text(lobby.name),
      gameId: lobby.id,
      seed: 1,
      engine: 'forge',
      leagueEligible: lobby.leagueEligible === true,
    };
  }
  const sources = seatSources(lobby, myId, myDecks, online);
  const facts = online ? null : await lookupCards(namesToLook(sources));
  const life = Number(lobby.startingLife);
  return {
    players: tabletopSeats(sources, facts),
    startingLife: Number.isFinite(life) && life >= 1 ? Math.floor(life) : 40,
    lobbyName: text(lobby.name),
    gameId: lobby.id,
    seed: typeof lobby.gameSeed === 'number' && Number.isFinite(lobby.gameSeed) ? lobby.gameSeed : 1,
    engine: 'tabletop',
    leagueEligible: false,
  };
}
