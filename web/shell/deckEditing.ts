import type { Deck, DeckEntry } from '../platform/records';
import { normalizeDeckEntries } from '../platform/deckList';

/**
 * Adds entries to a list: empty names and non-positive quantities are dropped, the rest merge by
 * the trimmed name ignoring case into the first spelling and place, quantities rounded down.
 */
export function mergeDeckEntries(current: readonly DeckEntry[], added: readonly DeckEntry[]): DeckEntry[] {
  const merged = new Map<string, DeckEntry>();
  for (const entry of [...current, ...added]) {
    const name = typeof entry?.name === 'string' ? entry.name.trim() : '';
    const quantity = Math.floor(Number(entry?.quantity));
    if (name === '' || !(quantity > 0)) continue;
    const key = name.toLowerCase();
    const first = merged.get(key);
    if (first) merged.set(key, { ...first, quantity: first.quantity + quantity });
    else merged.set(key, { ...entry, name, quantity });
  }
  return Array.from(merged.values());
}

/** The entries with one entry's quantity moved by `step`; an entry that reaches 0 goes. */
export function stepEntry(entries: readonly DeckEntry[], index: number, step: 1 | -1): DeckEntry[] {
  return entries.flatMap((entry, i) => {
    if (i !== index) return [entry];
    const quantity = entry.quantity + step;
    return quantity > 0 ? [{ ...entry, quantity }] : [];
  });
}

/** The sum of the entries' quantities: the main deck without the commander. */
export const mainDeckCount = (entries: readonly DeckEntry[]) => entries.reduce((sum, entry) => sum + entry.quantity, 0);

/** The count a deck is shown with: the main deck plus its commander. */
export const deckCardCount = (deck: Pick<Deck, 'cards'>) => mainDeckCount(deck.cards) + 1;

/** A count of cards as shown: "1 card", "2 cards". */
export const cardsText = (count: number) => `${count} ${count === 1 ? 'card' : 'cards'}`;

/** A deck entry's quantity as shown: "1 copy", "2 copies". */
export const copiesText = (quantity: number) => `${quantity} ${quantity === 1 ? 'copy' : 'copies'}`;

/**
 * Whether the editor holds changes that the stored deck lacks: what saving would store (names
 * trimmed, entries merged and in their order) differs from what is stored.
 */
export function hasUnsavedChanges(
  stored: Pick<Deck, 'name' | 'commander' | 'cards'>,
  edited: Pick<Deck, 'name' | 'commander' | 'cards'>,
): boolean {
  if (edited.name.trim() !== stored.name.trim() || edited.commander.trim() !== stored.commander.trim()) return true;
  const before = normalizeDeckEntries(stored.cards);
  const after = normalizeDeckEntries(edited.cards);
  return (
    before.length !== after.length ||
    before.some((entry, i) => entry.name !== after[i].name || entry.quantity !== after[i].quantity)
  );
}

/** How the work a deck editor held when its screen closed it ended. */
export type ClosedWork =
  | { kind: 'saved'; deck: Deck }
  | { kind: 'not-saved'; name: string; reason: string }
  | { kind: 'deleted' }
  | { kind: 'not-deleted'; name: string; reason: string };

/**
 * What the lobby tells of an editor closed under it: by the game's start, which plays the deck as
 * the lobby held it, or by the lobby's end. Nothing for a deck the user deleted.
 */
export function closedWorkNotice(work: ClosedWork, started: boolean): { text: string; tone: 'done' | 'error' } | null {
  switch (work.kind) {
    case 'saved':
      return {
        text: `Your changes to ${work.deck.name} were saved to the deck.${started ? ' This game plays the deck as the lobby held it.' : ''}`,
        tone: 'done',
      };
    case 'not-saved':
      return { text: `Your changes to ${work.name} could not be saved. ${work.reason}`, tone: 'error' };
    case 'not-deleted':
      return { text: `${work.name} could not be deleted. ${work.reason}`, tone: 'error' };
    case 'deleted':
      return null;
  }
}
