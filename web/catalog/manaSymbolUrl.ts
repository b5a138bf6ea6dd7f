import { cardServiceSettings } from './settings';

export type ManaColor = 'W' | 'U' | 'B' | 'R' | 'G' | 'C';

/** The names the views use for each colour in their labels. */
export const MANA_COLOR_NAMES: Record<ManaColor, string> = {
  W: 'white',
  U: 'blue',
  B: 'black',
  R: 'red',
  G: 'green',
  C: 'colorless',
};

/** The address of the card service's image of a mana symbol. */
export const manaSymbolUrl = (color: ManaColor): string =>
  `${cardServiceSettings().symbolBase}/card-symbols/${color}.svg`;
