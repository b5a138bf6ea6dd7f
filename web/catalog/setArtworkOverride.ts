import { catalogKey, type CatalogCard } from './catalogCard';
import { announceArtworkChange, changeArtworkOverrides } from './cardCatalog';
import { forgetLookup } from './lookupCard';

/**
 * Stores the printing the user chose for a name, or removes the choice when given none; every view
 * showing the name reloads through the change event, and lookups then answer the stored printing.
 * Rejects with the user's text when the choice could not be stored.
 */
export async function setArtworkOverride(name: string, printing: CatalogCard | null | undefined): Promise<void> {
  const key = catalogKey(name);
  await changeArtworkOverrides((overrides) => {
    if (printing) overrides.set(key, printing);
    else overrides.delete(key);
  });
  forgetLookup(key);
  announceArtworkChange(key);
}
