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

export const CARD_BACK_URL = '/magic-card-back.png';
