// Addresses that come from other players or storage are shown only in the forms the table trusts.

/** A card artwork address, or undefined unless it is an https address. */
export function safeArtworkUrl(url: string | null | undefined): string | undefined {
  if (typeof url !== 'string') return undefined;
  try {
    return new URL(url).protocol === 'https:' ? url : undefined;
  } catch {
    return undefined;
  }
}

/** An avatar picture, or undefined unless it is an inline image. */
export function safeAvatarImage(image: string | null | undefined): string | undefined {
  return typeof image === 'string' && image.startsWith('data:image/') ? image : undefined;
}

/** The card-data service's picture of a mana symbol; the catalog's own address builder takes its place once the table uses the catalog. */
export const manaSymbolUrl = (color: string) => `https://svgs.scryfall.io/card-symbols/${encodeURIComponent(color)}.svg`;

/** The names of the mana colours in the labels of the mana pool. */
export const MANA_COLOR_NAMES = { W: 'white', U: 'blue', B: 'black', R: 'red', G: 'green', C: 'colorless' } as const;

export const CARD_BACK_URL = '/magic-card-back.png';
