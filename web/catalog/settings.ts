/** Where the card service answers, and how often the page may ask it. */
export interface CardServiceSettings {
  /** The card service's API, without a trailing "/". */
  apiBase: string;
  /** The host of the mana-symbol images, without a trailing "/". */
  symbolBase: string;
  /** The least time between the starts of two requests to the card service, in milliseconds. */
  requestInterval: number;
  /** How long an install waits for the card service's next bytes before it gives up, in milliseconds. */
  stallTimeout: number;
  /**
   * How long one look-up or printings request may take, from when it is sent to its whole answer,
   * before it counts as failed, in milliseconds.
   */
  requestTimeout: number;
}

const trimSlash = (url: string) => url.replace(/\/+$/, '');

// Build-time settings (like the online-services base), so a test build can point at a stub.
const settings: CardServiceSettings = {
  apiBase: trimSlash(import.meta.env?.VITE_QUILLMERE_CARD_API_BASE || 'https://api.scryfall.com'),
  symbolBase: trimSlash(import.meta.env?.VITE_QUILLMERE_CARD_SYMBOL_BASE || 'https://svgs.scryfall.io'),
  // The card service asks its clients for 50 to 100 ms between requests.
  requestInterval: 100,
  stallTimeout: 20_000,
  requestTimeout: 10_000,
};

/** The settings in force. */
export const cardServiceSettings = (): Readonly<CardServiceSettings> => settings;

/** Replaces some settings; tests and test builds use it to point the catalog at a local stub. */
export function configureCardService(changes: Partial<CardServiceSettings>): void {
  if (changes.apiBase !== undefined) settings.apiBase = trimSlash(changes.apiBase);
  if (changes.symbolBase !== undefined) settings.symbolBase = trimSlash(changes.symbolBase);
  if (changes.requestInterval !== undefined) settings.requestInterval = Math.max(0, changes.requestInterval);
  if (changes.stallTimeout !== undefined) settings.stallTimeout = Math.max(1, changes.stallTimeout);
  if (changes.requestTimeout !== undefined) settings.requestTimeout = Math.max(1, changes.requestTimeout);
}
