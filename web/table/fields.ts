import type { CardMap, TableCard, TablePlayer, TableState } from './types';

// Actions arrive from other players over the network, so every field is checked before use:
// a missing field, a field of another type or a number that is not finite refuses the action.

/** Marks an optional field that is present but unusable. */
export const INVALID: unique symbol = Symbol('invalid');
export type Invalid = typeof INVALID;

export type Fields = Readonly<Record<string, unknown>>;

/** A plain object whose own fields can be read; anything else is no action at all. */
export function asFields(value: unknown): Fields | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : undefined;
}

/** Own fields only: an inherited "constructor" or "__proto__" is not a field of the action. */
export function field(fields: Fields, key: string): unknown {
  return Object.hasOwn(fields, key) ? fields[key] : undefined;
}

/** A required text field, or undefined when absent or of another type. */
export function textField(fields: Fields, key: string): string | undefined {
  const value = field(fields, key);
  return typeof value === 'string' ? value : undefined;
}

/** A required finite number, or undefined when absent, of another type, NaN or infinite. */
export function numberField(fields: Fields, key: string): number | undefined {
  const value = field(fields, key);
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/** A required boolean, or undefined when absent or of another type. */
export function booleanField(fields: Fields, key: string): boolean | undefined {
  const value = field(fields, key);
  return typeof value === 'boolean' ? value : undefined;
}

/** An optional field: undefined when absent, INVALID when present with another type. */
export function optionalText(fields: Fields, key: string): string | undefined | Invalid {
  const value = field(fields, key);
  if (value === undefined) return undefined;
  return typeof value === 'string' ? value : INVALID;
}

/** An optional finite number: undefined when absent, INVALID when present but unusable. */
export function optionalNumber(fields: Fields, key: string): number | undefined | Invalid {
  const value = field(fields, key);
  if (value === undefined) return undefined;
  return typeof value === 'number' && Number.isFinite(value) ? value : INVALID;
}

/**
 * a + b when the sum is finite. Two finite numbers from peers can still overflow to Infinity,
 * which JSON would write as null; such an action is refused like a non-finite field.
 */
export function finiteSum(a: number, b: number): number | undefined {
  const sum = a + b;
  return Number.isFinite(sum) ? sum : undefined;
}

/**
 * Ids that are canonical integers would be ordered before every other key of a plain object,
 * which would break the insertion order of the cards map; "__proto__" cannot be a plain key.
 */
export function isUsableId(id: unknown): id is string {
  return typeof id === 'string' && id !== '' && id !== '__proto__' && !/^(0|[1-9]\d*)$/.test(id);
}

/** The card under an id, if the id is usable and an own key of the map. */
export function ownCard(cards: CardMap, id: unknown): TableCard | undefined {
  return isUsableId(id) && Object.hasOwn(cards, id) ? cards[id] : undefined;
}

/** The player under an id, if the id is an own key of the players map. */
export function ownPlayer(state: TableState, id: unknown): TablePlayer | undefined {
  return typeof id === 'string' && Object.hasOwn(state.players, id) ? state.players[id] : undefined;
}

/** The card named by the action's `cardId`, if it is an own entry of the state. */
export function actionCard(state: TableState, fields: Fields): TableCard | undefined {
  return ownCard(state.cards, field(fields, 'cardId'));
}

/** The player named by the action's `playerId`, if the player sits at the table. */
export function actionPlayer(state: TableState, fields: Fields): TablePlayer | undefined {
  return ownPlayer(state, field(fields, 'playerId'));
}
