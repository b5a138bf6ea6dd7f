import { newCard } from './card';
import { buildLibrary, deckManaCost } from './library';
import { seatManaColors } from './manaColors';
import { seededShuffle } from './shuffle';
import type { CardMap, TablePlayer, TablePlayerSetup, TableState } from './types';

/** Why a game with another number of seats cannot be a table. */
export const TABLE_SEATS_TEXT = 'Tables require two or four players.';

/** Why seats without one of this client's own cannot be its table. */
export const NO_LOCAL_SEAT_TEXT = 'This game has no seat of yours.';

/** Whether a table can be built for this many seats. */
export const isTableSeatCount = (count: number) => count === 2 || count === 4;

/** Spreads the seats' shuffles apart so equal decks do not get equal orders. */
const SEAT_SEED_STEP = 2654435761;

function newPlayer(seat: TablePlayerSetup, others: readonly string[], startingLife: number): TablePlayer {
  return {
    id: seat.id,
    name: seat.name,
    avatar: seat.avatar,
    ...(seat.avatarImage !== undefined ? { avatarImage: seat.avatarImage } : {}),
    ...(seat.accentColor !== undefined ? { accentColor: seat.accentColor } : {}),
    commanderCardId: seat.commander !== '' ? `${seat.id}-commander` : '',
    life: startingLife,
    poison: 0,
    commanderTax: 0,
    manaColors: seatManaColors(seat),
    manaPool: { W: 0, U: 0, B: 0, R: 0, G: 0, C: 0 },
    commanderDamage: Object.fromEntries(others.map((id) => [id, 0])),
    local: seat.local,
  };
}

/**
 * The starting table every client builds alike from the same seats and seed: commanders in the
 * command zone, libraries in deck order, then each library shuffled when the seed is not 0.
 */
export function createTableState(seats: readonly TablePlayerSetup[], startingLife = 40, seed = 0): TableState {
  if (!isTableSeatCount(seats.length)) throw new Error(TABLE_SEATS_TEXT);
  // Another player's seat in its place would show this client that player's hand and act for them.
  const local = seats.find((seat) => seat.local);
  if (!local) throw new Error(NO_LOCAL_SEAT_TEXT);
  let cards: CardMap = {};
  for (const seat of seats) {
    if (seat.commander !== '') {
      const id = `${seat.id}-commander`;
      cards[id] = newCard({
        id,
        ownerId: seat.id,
        name: seat.commander,
        manaCost: deckManaCost(seat.commanderManaCost),
        zone: 'commander',
        order: 0,
        revealed: true,
      });
    }
    buildLibrary(seat).forEach((entry, i) => {
      const id = `${seat.id}-card-${i}`;
      cards[id] = newCard({
        id,
        ownerId: seat.id,
        name: entry.name,
        manaCost: entry.manaCost,
        zone: 'library',
        order: i,
        revealed: false,
      });
    });
  }
  const playerOrder = seats.map((seat) => seat.id);
  const players: Record<string, TablePlayer> = Object.fromEntries(
    seats.map((seat) => [
      seat.id,
      newPlayer(
        seat,
        playerOrder.filter((id) => id !== seat.id),
        startingLife,
      ),
    ]),
  );
  if (seed !== 0) {
    seats.forEach((seat, i) => {
      cards = seededShuffle(cards, seat.id, (seed + i * SEAT_SEED_STEP) >>> 0);
    });
  }
  return {
    localPlayerId: local.id,
    playerOrder,
    activePlayerId: seats[0].id,
    turn: 1,
    phase: 'untap',
    players,
    cards,
    arrows: [],
    selectedCardId: null,
    resolutionStack: [],
    priorityPlayerId: null,
    priorityPasses: 0,
    nextResolutionId: 1,
    assistanceEnabled: true,
    log: [
      { id: 1, message: seats.length === 2 ? 'Vintage Cube duel started' : 'Commander game started', playerId: null },
    ],
    nextLogId: 2,
  };
}
