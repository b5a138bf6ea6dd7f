import { hasStat } from './cardTileLabel';
import type { ForgeCard, ForgeGameView, ForgeTableSeat } from './types';

/** The sorted distinct battlefield names that land detection looks up; face-down cards are never looked up. */
export function battlefieldNames(view: ForgeGameView): string[] {
  const names = new Set<string>();
  for (const seat of view.players ?? [])
    for (const card of seat.battlefield) if (card.name !== 'Face down') names.add(card.name);
  return [...names].sort();
}

/** A type line names a land when the part before the first " — " holds the word "Land". */
export const isLandType = (typeLine: string) => /\bLand\b/.test(typeLine.split(' — ')[0]);

/** A seat's permanents in groups: lands (no power, name in the set) and the rest; the local seat shows its lands last. */
export function battlefieldGroups(cards: ForgeCard[], lands: ReadonlySet<string>, local: boolean): ForgeCard[][] {
  const isLand = (c: ForgeCard) => !hasStat(c.power) && lands.has(c.name);
  const landCards = cards.filter(isLand);
  const others = cards.filter((c) => !isLand(c));
  return (local ? [others, landCards] : [landCards, others]).filter((g) => g.length > 0);
}

/** The seats in view order with the local seat last. */
export function orderedSeats<T extends { id: string }>(players: T[], seats: readonly ForgeTableSeat[]): T[] {
  const localId = seats.find((s) => s.local)?.id;
  return [...players].sort((a, b) => Number(a.id === localId) - Number(b.id === localId));
}
