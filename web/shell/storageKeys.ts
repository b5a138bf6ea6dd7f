/**
 * Every key the application keeps in the web view's local storage. Keys that hold one user's,
 * draft's or game's data end in its identifiers instead of a version.
 */
export {
  DRAFT_SESSIONS_KEY,
  PLATFORM_KEY,
  REMOTE_TOKEN_KEY,
  SESSION_KEY,
  draftDeckKey,
  localTableKey,
} from '../platform/storage';

/** The card-catalog marker (its presence means the catalog is installed) and the chosen printing of each card name. */
export {
  INSTALL_MARKER_KEY as CARDS_INSTALLED_KEY,
  ARTWORK_OVERRIDES_KEY as CARD_ARTWORK_KEY,
} from '../catalog/cardCatalog';
/** The id of the draft that the user has open. */
export const activeDraftKey = (userId: string) => `quillmere.cube.active.${userId}`;
/** The running game of an online user, so that it can be resumed after a reload. */
export { activeGameKey } from '../table/sync/activeGame';
