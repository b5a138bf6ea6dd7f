import { isPlausibleManaCost } from './limits';
import type { TablePlayerSetup } from './types';

export interface LibraryCard {
  name: string;
  manaCost: string;
}

const LIBRARY_SIZE = 100;

/** A deck entry's cost as a card has it: a text longer than any real cost counts as none. */
export const deckManaCost = (cost: string | undefined) => (cost !== undefined && isPlausibleManaCost(cost) ? cost : '');

/**
 * A seat's library in deck order: one copy per quantity, less one copy of the commander,
 * cut to 99 cards beside a commander and to 100 without one.
 */
export function buildLibrary(seat: TablePlayerSetup): LibraryCard[] {
  const copies: LibraryCard[] = [];
  // One copy past the library's size is enough: the commander's copy is looked for among those
  // that can be kept, so a huge quantity costs no more than a full deck.
  for (const entry of seat.cards) {
    for (let k = 0; k < entry.quantity && copies.length <= LIBRARY_SIZE; k += 1) {
      copies.push({ name: entry.name, manaCost: deckManaCost(entry.manaCost) });
    }
  }
  const commander = seat.commander.toLowerCase();
  if (commander !== '') {
    const index = copies.findIndex((copy) => copy.name.toLowerCase() === commander);
    if (index >= 0) copies.splice(index, 1);
  }
  return copies.slice(0, commander !== '' ? LIBRARY_SIZE - 1 : LIBRARY_SIZE);
}
