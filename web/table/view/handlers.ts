import type { TableAction } from '../actions';
import type { Zone } from '../types';

/**
 * The intents the board's controls forward. The object stays the same for the life of a table, so
 * cards and boards that take it re-render only when their own data changes.
 */
export interface TableHandlers {
  dispatch(action: TableAction): void;
  /** A card or none is under the pointer. */
  hoverCard(cardId: string | null): void;
  /** A click on a card: the local player's cards toggle the pinned preview. */
  clickCard(cardId: string): void;
  doubleClickCard(cardId: string): void;
  /** Opens the zone viewer of a player's zone, where a viewer exists. */
  viewZone?(playerId: string, zone: Zone): void;
}
