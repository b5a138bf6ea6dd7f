import type { ForgeTableSeat } from './types';

/** The local player's id: the seat marked local, else empty. */
export const localPlayerId = (seats: readonly ForgeTableSeat[]): string => seats.find((s) => s.local)?.id ?? '';

/** Auto-pass, hold priority and the card menu count only while this key matches. */
export const tableKey = (gameId: string, seats: readonly ForgeTableSeat[]): string =>
  `${gameId}:${localPlayerId(seats)}`;

/** The name of the argument seat with this id, else "Player". */
export function seatName(seats: readonly ForgeTableSeat[], id: string | undefined): string {
  const seat = seats.find((s) => s.id === id);
  return seat ? seat.name : 'Player';
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * Replaces each seat id in an engine text by the seat's name, seat by seat in argument order.
 * Only an id standing as a whole word is replaced, so an id that is part of a longer word or
 * number (a card id "12" inside "120") stays as it is.
 */
export function substituteNames(text: string, seats: readonly ForgeTableSeat[]): string {
  let out = text;
  for (const seat of seats) {
    if (seat.id === '') continue;
    const pattern = new RegExp(`(?<![\\p{L}\\p{N}_-])${escapeRegExp(seat.id)}(?![\\p{L}\\p{N}_-])`, 'gu');
    out = out.replace(pattern, () => seat.name);
  }
  return out;
}
