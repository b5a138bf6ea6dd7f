const PALETTES: readonly (readonly [string, string])[] = [
  ['#284d78', '#72c7f2'],
  ['#4f2b65', '#cb78ee'],
  ['#315a42', '#78d29a'],
  ['#6b342c', '#ef846c'],
  ['#6b5727', '#e7c667'],
  ['#293d42', '#7ac9c4'],
];

/**
 * Dark and light colour of a card's placeholder face, hashed from its name. The hash walks code
 * points but adds each one's first UTF-16 unit (the high surrogate outside the basic plane).
 */
export function cardPalette(name: string): [string, string] {
  let h = 0;
  for (const character of name) {
    h = (Math.imul(h, 31) + character.charCodeAt(0)) >>> 0;
  }
  const [dark, light] = PALETTES[h % PALETTES.length];
  return [dark, light];
}
