import { parseDeckList } from '../platform/deckList';
import { BASIC_LANDS } from '../draft/draftEngine';

/** The most cards a deck may hold, and the bounds of one basic land's count. */
export const MAX_DECK_CARDS = 100;
export const MIN_DECK_CARDS = 40;
export const MAX_BASIC_COUNT = 60;

export type BasicCounts = Record<string, number>;

/** The deck builder's working deck: pool cards in the order chosen, and a count per basic land. */
export interface WorkingDeck {
  chosen: string[];
  basics: BasicCounts;
}

export const isBasicLand = (name: string) => BASIC_LANDS.includes(name);

const noBasics = (): BasicCounts => Object.fromEntries(BASIC_LANDS.map((name) => [name, 0]));

/** Splits a deck list into its pool cards and its basic-land counts. */
export function workingDeckOf(cards: readonly string[]): WorkingDeck {
  const basics = noBasics();
  const chosen: string[] = [];
  for (const card of cards) {
    if (isBasicLand(card)) basics[card] += 1;
    else chosen.push(card);
  }
  return { chosen, basics };
}

/** The deck: the chosen cards, then the basics in their fixed order. */
export function deckOf({ chosen, basics }: WorkingDeck): string[] {
  const deck = [...chosen];
  for (const name of BASIC_LANDS) for (let i = 0; i < (basics[name] ?? 0); i += 1) deck.push(name);
  return deck;
}

/** Whether every pool card of the list can be taken from the pool, one copy each. */
function fitsPool(cards: readonly string[], pool: readonly string[]): boolean {
  const left = new Map<string, number>();
  for (const card of pool) left.set(card, (left.get(card) ?? 0) + 1);
  for (const card of cards) {
    if (isBasicLand(card)) continue;
    const count = left.get(card) ?? 0;
    if (count === 0) return false;
    left.set(card, count - 1);
  }
  return true;
}

/** Where the builder starts: the deck, and whether a stored working list was there but could not be used. */
export interface StartingDeck {
  deck: WorkingDeck;
  damaged: boolean;
}

/**
 * The list the builder starts from: the stored working list when it reads as at most 100 names
 * that the pool (or the basics) supplies, otherwise the submitted deck.
 */
export function startingDeck(
  stored: string | null,
  pool: readonly string[],
  submitted: readonly string[],
): StartingDeck {
  if (stored === null) return { deck: workingDeckOf(submitted), damaged: false };
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    value = null;
  }
  if (
    Array.isArray(value) &&
    value.length <= MAX_DECK_CARDS &&
    value.every((card): card is string => typeof card === 'string') &&
    fitsPool(value, pool)
  ) {
    return { deck: workingDeckOf(value), damaged: false };
  }
  return { deck: workingDeckOf(submitted), damaged: true };
}

/** A count field's value: truncated, 0 for what is not a number, within 0..60. */
export function basicCount(entered: string | number): number {
  const value = Math.trunc(Number(entered));
  if (!Number.isFinite(value)) return 0;
  return Math.min(MAX_BASIC_COUNT, Math.max(0, value));
}

/** Adds a pool card at the end of the chosen cards, or removes its last copy when it is chosen. */
export function togglePoolCard(chosen: readonly string[], card: string, isChosen: boolean): string[] {
  if (!isChosen) return [...chosen, card];
  const at = chosen.lastIndexOf(card);
  return at < 0 ? [...chosen] : [...chosen.slice(0, at), ...chosen.slice(at + 1)];
}

/** Which pool tiles are chosen: the first n copies of a name, where n is how often it is chosen. */
export function chosenFlags(pool: readonly string[], chosen: readonly string[]): boolean[] {
  const wanted = new Map<string, number>();
  for (const card of chosen) wanted.set(card, (wanted.get(card) ?? 0) + 1);
  return pool.map((card) => {
    const left = wanted.get(card) ?? 0;
    if (left === 0) return false;
    wanted.set(card, left - 1);
    return true;
  });
}

/** Replaces the main deck with a pasted list; the error is the text shown when it cannot. */
export function importDeckText(text: string, pool: readonly string[]): WorkingDeck | { error: string } {
  let entries;
  try {
    entries = parseDeckList(text);
  } catch (error) {
    return { error: error instanceof Error && error.message ? error.message : 'Invalid deck list.' };
  }
  const total = entries.reduce((sum, entry) => sum + entry.quantity, 0);
  if (total > MAX_DECK_CARDS) return { error: 'Maximum 100 cards.' };
  const left = new Map<string, number>();
  for (const card of pool) left.set(card, (left.get(card) ?? 0) + 1);
  const basics = noBasics();
  const chosen: string[] = [];
  for (const { name, quantity } of entries) {
    for (let i = 0; i < quantity; i += 1) {
      if (isBasicLand(name)) {
        basics[name] += 1;
        continue;
      }
      const count = left.get(name) ?? 0;
      if (count === 0) return { error: `Not in your pool: ${name}` };
      left.set(name, count - 1);
      chosen.push(name);
    }
  }
  return { chosen, basics };
}

export const deckReady = (size: number) => size >= MIN_DECK_CARDS && size <= MAX_DECK_CARDS;
