import { toCatalogCard, type CatalogCard } from './catalogCard';
import {
  isWebAddress,
  readCardServiceAnswer,
  readJson,
  unreachable,
  UNREADABLE_ANSWER_TEXT,
} from './cardServiceRequest';
import { cardServiceSettings } from './settings';

export const PRINTINGS_LIMIT = 500;
export const NO_PRINTINGS_TEXT = 'No printings found for this card.';
/** A service that keeps answering "more" with empty pages must not keep the picker asking forever. */
const MAX_PAGES = 50;

const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);

/**
 * Every printing of a card, in the order the card service answers (release order), page by page
 * until the pages end or 500 are listed; only printings with an image and set details are kept.
 * Throws with the user's text when a page fails or the card service does not answer in time, and
 * with `NO_PRINTINGS_TEXT` when the card has no printings to show.
 */
export async function fetchPrintings(name: string): Promise<CatalogCard[]> {
  const printings: CatalogCard[] = [];
  const search = encodeURIComponent(`!"${name}"`);
  let url: string | undefined =
    `${cardServiceSettings().apiBase}/cards/search?order=released&unique=prints&q=${search}`;
  for (let page = 0; url && printings.length < PRINTINGS_LIMIT && page < MAX_PAGES; page++) {
    // A 404 says the search finds nothing (more): the pages end there, keeping what came before.
    const answer: unknown = await readCardServiceAnswer(url, 'application/json;q=0.9,*/*;q=0.8', (response) => {
      if (response.status === 404) return Promise.resolve(undefined);
      if (!response.ok) throw new Error(`Artwork request failed (${response.status}).`);
      return readJson(response);
    }).catch((error: unknown) => {
      throw unreachable(error);
    });
    if (answer === undefined) break;
    const pageFields = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
    const { data, has_more: hasMore, next_page: nextPage } = pageFields;
    // A page without its list is no answer, not a card without printings.
    if (!Array.isArray(data)) throw new Error(UNREADABLE_ANSWER_TEXT);
    for (const card of data) {
      if (typeof card !== 'object' || card === null || Array.isArray(card)) continue;
      const fields = card as Record<string, unknown>;
      const id = text(fields.id),
        set = text(fields.set),
        setName = text(fields.set_name);
      const record = toCatalogCard(fields, name);
      if (!record.imageUrl || !id || !set || !setName) continue;
      printings.push({
        ...record,
        printingId: id,
        setCode: set.toUpperCase(),
        setName,
        collectorNumber: text(fields.collector_number) ?? '',
        releasedAt: text(fields.released_at) ?? '',
        artist: text(fields.artist) ?? 'Unknown artist',
      });
    }
    url = hasMore === true && isWebAddress(nextPage) ? nextPage : undefined;
  }
  if (printings.length === 0) throw new Error(NO_PRINTINGS_TEXT);
  return printings;
}
