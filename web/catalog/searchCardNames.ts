import { catalogKey, isCatalogCard, type CatalogCard } from './catalogCard';
import { hasInstallMarker, readCards } from './cardCatalog';

/**
 * The catalog records whose key begins with the query (trimmed, lower case), in key order, at most
 * `limit` of them. Walks the key range of the primary key, so it never scans the store. Records
 * that are not catalog cards (a damaged store) are passed over, as the lookups pass them over.
 * Empty without opening the database when the query is blank or nothing is installed.
 */
export async function searchCardNames(query: string, limit = 12): Promise<CatalogCard[]> {
  const q = catalogKey(query.trim());
  if (!q || !hasInstallMarker() || !(limit >= 1)) return [];
  const wanted = Math.floor(limit);
  const range = IDBKeyRange.bound(q, `${q}\uffff`);
  return readCards((store) => {
    const found: CatalogCard[] = [];
    const walk = store.openCursor(range);
    // The request settles once, with the list, when the walk ends or the list is full.
    const done = new Promise<CatalogCard[]>((resolve, reject) => {
      walk.onsuccess = () => {
        const cursor = walk.result;
        if (cursor && isCatalogCard(cursor.value)) found.push(cursor.value);
        if (!cursor || found.length >= wanted) resolve(found);
        else cursor.continue();
      };
      walk.onerror = () => reject(walk.error);
    });
    return done;
  }, []);
}
