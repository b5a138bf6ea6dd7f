import { catalogKey, type CatalogCard } from '../catalog/catalogCard';
import type { ManaColor, TableDeckEntry, TablePlayerSetup } from '../table/types';
import type { DraftEngine, DraftUser, DraftView, DraftViewMatch } from '../draft/types';

export interface DuelTable {
  seats: TablePlayerSetup[];
  gameId: string;
  seed: number;
  engine: DraftEngine;
}

export interface DuelServices {
  startDraftMatch(draftId: string, matchId: string): Promise<{ gameId: string; engine: string }>;
  /** The catalog data of many names at once, keyed by the lower-case name. */
  lookupCards(names: readonly string[]): Promise<ReadonlyMap<string, CatalogCard | null>>;
}

export const DECKS_UNAVAILABLE_TEXT = 'Your match decks are unavailable.';

const COLOUR_LETTERS: readonly ManaColor[] = ['W', 'U', 'B', 'R', 'G'];

/**
 * The table of one bracket match: the match is started with the services, and each of its players
 * gets a seat; in a tabletop draft the seat holds every card of that player's deck.
 */
export async function buildDuelSeats(
  view: DraftView,
  match: DraftViewMatch,
  user: DraftUser,
  services: DuelServices,
): Promise<DuelTable> {
  if (view.engine === 'tabletop' && !match.decks) throw new Error(DECKS_UNAVAILABLE_TEXT);
  const started = await services.startDraftMatch(view.id, match.id);
  const engine: DraftEngine = started.engine === 'forge' ? 'forge' : 'tabletop';
  // Every deck's names in one batch, so the players' look-ups share one wait.
  const facts =
    engine === 'tabletop'
      ? await services.lookupCards(match.players.flatMap((id) => (id === null ? [] : (match.decks?.[id] ?? []))))
      : new Map<string, CatalogCard | null>();
  const seats: TablePlayerSetup[] = [];
  for (const playerId of match.players) {
    if (playerId === null) continue;
    const player = view.players.find((entry) => entry.id === playerId);
    const seat: TablePlayerSetup = {
      id: playerId,
      name: player?.name ?? playerId,
      avatar: player?.avatar ?? '',
      commander: '',
      cards: [],
      local: playerId === user.id,
    };
    if (engine === 'tabletop') {
      const deck = match.decks?.[playerId] ?? [];
      const cards = deck.map((name) => facts.get(catalogKey(name)) ?? null);
      // One entry per copy: a deck with eight Islands keeps all eight.
      seat.cards = deck.map((name, i): TableDeckEntry => ({ name, quantity: 1, manaCost: cards[i]?.manaCost ?? '' }));
      const met: ManaColor[] = [];
      for (const card of cards) {
        for (const letter of card?.colorIdentity ?? []) {
          if (COLOUR_LETTERS.includes(letter as ManaColor) && !met.includes(letter as ManaColor))
            met.push(letter as ManaColor);
        }
      }
      seat.manaColors = met;
    }
    seats.push(seat);
  }
  return { seats, gameId: started.gameId, seed: match.seed, engine };
}
