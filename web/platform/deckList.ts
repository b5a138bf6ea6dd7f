import type { DeckEntry } from './records';

// A count, an optional "x", the name, and an optional set code with collector number, which is dropped.
const DECK_LINE = /^(\d+)[xX]?\s+(.+?)(?:\s+\([A-Za-z0-9]+\)\s+\d+)?$/;
const COMMANDER_HEADING = /^commander:?$/i;

/** Reads a card list as deck sites export it; counts of repeated names are added up. */
export function parseDeckList(text: string): DeckEntry[] {
  const counts = new Map<string, number>();
  for (const [index, raw] of text.split(/\r?\n/).entries()) {
    const line = raw.trim();
    if (line === '' || line.startsWith('//') || COMMANDER_HEADING.test(line)) continue;
    const match = DECK_LINE.exec(line);
    // The line's own text is quoted: a bare "3" after the colon would read as a line number.
    if (!match) throw new Error(`Could not read deck line ${index + 1}: "${line}"`);
    const name = match[2];
    counts.set(name, (counts.get(name) ?? 0) + Number(match[1]));
  }
  if (counts.size === 0) throw new Error('Paste at least one card line.');
  return Array.from(counts, ([name, quantity]) => ({ name, quantity }));
}

/** Drops empty and non-positive entries and merges names that differ only in case into the first. */
export function normalizeDeckEntries(entries: readonly DeckEntry[]): DeckEntry[] {
  const merged = new Map<string, DeckEntry>();
  for (const entry of entries) {
    const name = typeof entry?.name === 'string' ? entry.name.trim() : '';
    const quantity = Math.floor(Number(entry?.quantity));
    if (name === '' || !(quantity > 0)) continue;
    const key = name.toLowerCase();
    const first = merged.get(key);
    if (first) first.quantity += quantity;
    else merged.set(key, { name, quantity });
  }
  return Array.from(merged.values());
}
