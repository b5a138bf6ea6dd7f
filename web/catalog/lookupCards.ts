import { catalogKey, isCatalogCard, preferLargeImages, type CatalogCard } from './catalogCard';
import { CARD_STORE, hasInstallMarker, openCardDatabase, readArtworkOverrides, requestResult } from './cardCatalog';
import { lookupCard } from './lookupCard';

/** Reads many keys of the live store in one transaction on one connection; missing keys read as undefined. */
async function readMany(keys: readonly string[]): Promise<unknown[]> {
  const db = await openCardDatabase();
  try {
    if (!db.objectStoreNames.contains(CARD_STORE)) return keys.map(() => undefined);
    const store = db.transaction(CARD_STORE, 'readonly').objectStore(CARD_STORE);
    return await Promise.all(keys.map((key) => requestResult(store.get(key))));
  } finally {
    db.close();
  }
}

/** How long look-ups run before a waiting screen is told, so that it can say what it waits for. */
export const LOOKUPS_SLOW_MS = 3_000;
/**
 * The longest `lookupCards` waits. A screen that cannot go on without the answer (a game start)
 * then goes on with the names still unanswered as unknown, as when the card service fails at once.
 */
export const LOOKUPS_WAIT_LIMIT_MS = 15_000;
/** What a screen shows while its look-ups are slow. */
export const FETCHING_CARDS_TEXT = 'Still fetching card data from the card service…';

/**
 * The catalog data of many names at once, keyed by the lower-case name. Overrides come first; the
 * local catalog is read in one transaction; a name it has no imaged record for goes the way of
 * `lookupCard` (memo, then the card service). Never throws, and answers within the wait limit:
 * a name still unanswered then reads as null, while its look-up goes on and is remembered when it
 * ends. `onSlow` is called once the look-ups have run for a few seconds. With a `signal`, it rejects
 * when the signal aborts, and the look-ups no other caller waits for are given up.
 */
export async function lookupCards(
  names: readonly string[],
  onSlow?: () => void,
  signal?: AbortSignal,
): Promise<Map<string, CatalogCard | null>> {
  signal?.throwIfAborted();
  const found = new Map<string, CatalogCard | null>();
  const overrides = readArtworkOverrides();
  const wanted = new Map<string, string>();
  for (const name of names) {
    const key = catalogKey(name);
    if (found.has(key) || wanted.has(key)) continue;
    const override = overrides.get(key);
    if (override) found.set(key, preferLargeImages(override));
    else wanted.set(key, name);
  }
  const keys = Array.from(wanted.keys());
  if (keys.length === 0) return found;
  const lookups = async () => {
    const stored = hasInstallMarker() ? await readMany(keys).catch(() => keys.map(() => undefined)) : [];
    const rest: Array<Promise<void>> = [];
    keys.forEach((key, i) => {
      const record = stored[i];
      if (isCatalogCard(record) && record.imageUrl) found.set(key, preferLargeImages(record));
      else rest.push(lookupCard(wanted.get(key)!, signal).then((card) => void found.set(key, card)));
    });
    await Promise.all(rest);
  };
  let limit: ReturnType<typeof setTimeout> | undefined;
  const slow = onSlow && setTimeout(onSlow, LOOKUPS_SLOW_MS);
  try {
    const done = await Promise.race([
      lookups().then(() => true),
      new Promise<false>((resolve) => (limit = setTimeout(() => resolve(false), LOOKUPS_WAIT_LIMIT_MS))),
    ]);
    if (done) return found;
  } finally {
    clearTimeout(slow);
    clearTimeout(limit);
  }
  // The look-ups still running go on filling `found`: the caller gets what is known now.
  const known = new Map(found);
  for (const key of keys) if (!known.has(key)) known.set(key, null);
  return known;
}
