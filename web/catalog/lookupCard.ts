import { catalogKey, isCatalogCard, preferLargeImages, toCatalogCard, type CatalogCard } from './catalogCard';
import { hasInstallMarker, readArtworkOverrides, readCards } from './cardCatalog';
import { readCardServiceAnswer } from './cardServiceRequest';
import { cardServiceSettings } from './settings';

// Shared by every screen for the life of the page.
const memo = new Map<string, CatalogCard | null>();
const inFlight = new Map<string, Promise<CatalogCard | null>>();

/** Empties the memo after a completed install; lookups already running are left to finish. */
export function forgetLookups(): void {
  memo.clear();
}

/** Forgets the remembered result of one name, after its override changed. */
export function forgetLookup(name: string): void {
  memo.delete(catalogKey(name));
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

async function requestExactName(name: string): Promise<CatalogCard | null> {
  const url = `${cardServiceSettings().apiBase}/cards/named?exact=${encodeURIComponent(name)}`;
  // A service that does not answer within the time limit counts as one that failed.
  const card: unknown = await readCardServiceAnswer(url, 'application/json;q=0.9,*/*;q=0.8', (response) =>
    response.ok ? response.json() : Promise.resolve(null),
  );
  return isObject(card) ? toCatalogCard(card, name) : null;
}

async function findCard(name: string, key: string): Promise<CatalogCard | null> {
  let local: CatalogCard | undefined;
  if (hasInstallMarker()) {
    const stored = await readCards((store) => store.get(key), undefined).catch(() => undefined);
    if (isCatalogCard(stored)) {
      if (stored.imageUrl) return preferLargeImages(stored);
      local = stored;
    }
  }
  // The card service is asked only when the local copy has no image; should it fail, the local
  // record (rules and costs without artwork) is better than nothing.
  const remote = await requestExactName(name).catch(() => null);
  return remote ?? local ?? null;
}

/**
 * The catalog data of a card by name: the user's chosen printing, then what this page already
 * looked up, then the local catalog, then the card service. Never throws; a failed lookup is
 * remembered as null until an install completes, the name's override changes or the page reloads.
 */
export function lookupCard(name: string): Promise<CatalogCard | null> {
  const key = catalogKey(name);
  const override = readArtworkOverrides().get(key);
  if (override) return Promise.resolve(preferLargeImages(override));
  if (memo.has(key)) return Promise.resolve(memo.get(key)!);
  const running = inFlight.get(key);
  if (running) return running;
  const lookup = findCard(name, key)
    .catch(() => null)
    .then((card) => {
      memo.set(key, card);
      inFlight.delete(key);
      return card;
    });
  inFlight.set(key, lookup);
  return lookup;
}
