import { catalogKey, type CatalogCard } from './catalogCard';
import { hasInstallMarker, readCards } from './cardCatalog';

/**
 * The catalog records whose key begins with the query (trimmed, lower case), in key order, at most
 * `limit` of them. Walks the key range of the primary key, so it never scans the store. Empty
 * without opening the database when the query is blank or nothing is installed.
 */
export async function searchCardNames(query: string, limit = 12): Promise<CatalogCard[]> {
  const q = catalogKey(query.trim());
  if (!q || !hasInstallMarker() || !(limit >= 1)) return [];
  const range = IDBKeyRange.bound(q, `${q}\uffff`);
  return readCards((store) => store.getAll(range, Math.floor(limit)) as IDBRequest<CatalogCard[]>, []);
}
