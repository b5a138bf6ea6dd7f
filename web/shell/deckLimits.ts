import type { DeckEntry } from '../platform/records';

/** The most copies one deck entry may hold. */
export const MAX_ENTRY_COPIES = 250;
/** The most cards one deck may hold, the sum of its entries. */
export const MAX_DECK_CARDS = 1_000;

/**
 * The refusal text for a card list that no table could hold, or null when it fits. Counts this
 * large only come from a mistyped or hostile list, and each copy becomes a card on every client.
 */
export function deckLimitProblem(entries: readonly DeckEntry[]): string | null {
  let total = 0;
  for (const entry of entries) {
    const quantity = Number(entry?.quantity);
    if (quantity > MAX_ENTRY_COPIES)
      return `${entry.name}: at most ${MAX_ENTRY_COPIES} copies of one card are allowed.`;
    if (quantity > 0) total += Math.floor(quantity);
  }
  return total > MAX_DECK_CARDS ? `A deck may hold at most 1,000 cards; this one holds ${total}.` : null;
}

/** Throws the refusal text of `deckLimitProblem`, if any. */
export function checkDeckLimits(entries: readonly DeckEntry[]): void {
  const problem = deckLimitProblem(entries);
  if (problem !== null) throw new Error(problem);
}
