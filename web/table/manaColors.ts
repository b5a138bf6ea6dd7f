import { deckManaCost } from './library';
import { MANA_COLORS, type ManaColor, type TablePlayerSetup } from './types';

const BASIC_LAND_COLORS: Readonly<Record<string, ManaColor>> = {
  plains: 'W',
  'snow-covered plains': 'W',
  island: 'U',
  'snow-covered island': 'U',
  swamp: 'B',
  'snow-covered swamp': 'B',
  mountain: 'R',
  'snow-covered mountain': 'R',
  forest: 'G',
  'snow-covered forest': 'G',
  wastes: 'C',
};

/** The colour a basic land taps for, by its name in any case; undefined for every other card. */
export function basicLandColor(name: string): ManaColor | undefined {
  const key = name.toLowerCase();
  return Object.hasOwn(BASIC_LAND_COLORS, key) ? BASIC_LAND_COLORS[key] : undefined;
}

/** One of the six mana colour letters. */
export function isManaColor(value: unknown): value is ManaColor {
  return typeof value === 'string' && (MANA_COLORS as readonly string[]).includes(value);
}

/**
 * The symbols between braces of a mana cost, left to right: each "{" with the text up to the next
 * "}". One pass over the text; a regular expression would retry from every "{" that no "}"
 * follows, which costs the square of the length on text like "{{{{".
 */
export function manaSymbols(cost: string): string[] {
  const symbols: string[] = [];
  let from = 0;
  for (;;) {
    const open = cost.indexOf('{', from);
    if (open < 0) break;
    const close = cost.indexOf('}', open + 1);
    if (close < 0) break;
    symbols.push(cost.slice(open + 1, close));
    from = close + 1;
  }
  return symbols;
}

/**
 * The colours a seat's mana pool shows: its own list, the basic lands of its deck and the coloured
 * symbols of its costs (a hybrid or Phyrexian symbol counts its first colour only), always C.
 */
export function seatManaColors(seat: TablePlayerSetup): ManaColor[] {
  const present = new Set<ManaColor>(['C']);
  for (const color of seat.manaColors ?? []) if (isManaColor(color)) present.add(color);
  for (const entry of seat.cards) {
    const land = basicLandColor(entry.name);
    if (land) present.add(land);
    for (const symbol of manaSymbols(deckManaCost(entry.manaCost))) {
      const match = /^([WUBRG])(\/.*)?$/.exec(symbol);
      if (match) present.add(match[1] as ManaColor);
    }
  }
  return MANA_COLORS.filter((color) => present.has(color));
}
