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

/**
 * The catalog data of many names at once, keyed by the lower-case name. Overrides come first; the
 * local catalog is read in one transaction; a name it has no imaged record for goes the way of
 * `lookupCard` (memo, then the card service). Never throws.
 */
export async function lookupCards(names: readonly string[]): Promise<Map<string, CatalogCard | null>> {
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
  const stored =
    hasInstallMarker() && keys.length > 0 ? await readMany(keys).catch(() => keys.map(() => undefined)) : [];
  const rest: Array<Promise<void>> = [];
  keys.forEach((key, i) => {
    const record = stored[i];
    if (isCatalogCard(record) && record.imageUrl) found.set(key, preferLargeImages(record));
    else rest.push(lookupCard(wanted.get(key)!).then((card) => void found.set(key, card)));
  });
  await Promise.all(rest);
  return found;
}
