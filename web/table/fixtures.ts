// Small tables built in code for the tests and the benchmark.
import { createTableState } from './setup';
import type { TableDeckEntry, TableCard, TablePlayerSetup, TableState, Zone } from './types';

/** A seat named after its id in capitals, one deck entry per name. */
export function seat(
  id: string,
  names: readonly string[] = [],
  extra: Partial<TablePlayerSetup> = {},
): TablePlayerSetup {
  const cards: TableDeckEntry[] = names.map((name) => ({ name, quantity: 1 }));
  return { id, name: id.toUpperCase(), avatar: id.slice(0, 2), commander: '', cards, local: false, ...extra };
}

export type SeatLayout = Partial<Record<Zone, readonly string[]>>;

/**
 * A table whose cards sit where the layout says. Each seat's cards get ids "<seat>-card-<i>" in
 * the order the layout lists them (zone by zone as written), with orders 0, 1, 2... per zone.
 * Mana costs come from `costs`, keyed by card name.
 */
export function tableWith(
  layout: Record<string, SeatLayout>,
  options: { costs?: Record<string, string>; colors?: TablePlayerSetup['manaColors'] } = {},
): TableState {
  // This client's seat: p1's, or the first seat's in a layout without p1.
  const localId = Object.hasOwn(layout, 'p1') ? 'p1' : Object.keys(layout)[0];
  const seats = Object.entries(layout).map(([id, zones]) => {
    const names = Object.values(zones).flatMap((list) => [...(list ?? [])]);
    const cards = names.map((name) => ({ name, quantity: 1, manaCost: options.costs?.[name] ?? '' }));
    return seat(id, [], { cards, manaColors: options.colors, local: id === localId });
  });
  const state = createTableState(seats);
  const cards: Record<string, TableCard> = { ...state.cards };
  for (const [id, zones] of Object.entries(layout)) {
    let i = 0;
    for (const [zone, list] of Object.entries(zones) as [Zone, readonly string[]][]) {
      list.forEach((_name, order) => {
        const cardId = `${id}-card-${i}`;
        i += 1;
        cards[cardId] = { ...cards[cardId], zone, order, revealed: zone !== 'library' && zone !== 'hand' };
      });
    }
  }
  return { ...state, cards };
}

/** Freezes a value and everything under it, to prove the reducer never writes to its input. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.keys(value)) deepFreeze((value as Record<string, unknown>)[key]);
  }
  return value;
}

export const logTexts = (state: TableState) => state.log.map((entry) => entry.message);
export const lastLog = (state: TableState) => state.log.at(-1)?.message;
