import { hasInstallMarker, readCards } from './cardCatalog';

/**
 * Whether a catalog is installed: the install marker is present and the database holds records.
 * A marker whose database was emptied or removed (the profile's storage cleared) counts as absent,
 * so the install is offered again.
 */
export async function isCatalogInstalled(): Promise<boolean> {
  if (!hasInstallMarker()) return false;
  try {
    return (await readCards((store) => store.count(), 0)) > 0;
  } catch {
    return false;
  }
}
