import type { TablePlayerSetup } from './types';

export interface LibraryCard {
  name: string;
  manaCost: string;
}

/**
 * A seat's library in deck order: one copy per quantity, less one copy of the commander,
 * cut to 99 cards beside a commander and to 100 without one.
 */
export function buildLibrary(seat: TablePlayerSetup): LibraryCard[] {
  const copies: LibraryCard[] = [];
  for (const entry of seat.cards) {
    for (let k = 0; k < entry.quantity; k += 1) copies.push({ name: entry.name, manaCost: entry.manaCost ?? '' });
  }
  const commander = seat.commander.toLowerCase();
  if (commander !== '') {
    const index = copies.findIndex((copy) => copy.name.toLowerCase() === commander);
    if (index >= 0) copies.splice(index, 1);
  }
  return copies.slice(0, commander !== '' ? 99 : 100);
}
