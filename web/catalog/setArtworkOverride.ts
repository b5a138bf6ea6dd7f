import { catalogKey, type CatalogCard } from './catalogCard';
import { announceArtworkChange, readArtworkOverrides, writeArtworkOverrides } from './cardCatalog';
import { forgetLookup } from './lookupCard';

/**
 * Stores the printing the user chose for a name, or removes the choice when given none; every view
 * showing the name reloads through the change event, and lookups then answer the stored printing.
 */
export function setArtworkOverride(name: string, printing: CatalogCard | null | undefined): void {
  const key = catalogKey(name);
  const overrides = readArtworkOverrides();
  if (printing) overrides.set(key, printing);
  else overrides.delete(key);
  writeArtworkOverrides(overrides);
  forgetLookup(key);
  announceArtworkChange(key);
}
