import { actionCard, finiteSum, numberField, textField, type Fields } from './fields';
import { MAX_COUNTER_NAME_LENGTH, MAX_NAMED_COUNTERS } from './limits';
import type { TableState } from './types';
import { withCard } from './update';

/** +1/+1 counters in any zone, never below 0. */
export function addCounter(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const delta = numberField(fields, 'delta');
  const counters = card && delta !== undefined ? finiteSum(card.counters, delta) : undefined;
  if (!card || counters === undefined) return state;
  return withCard(state, { ...card, counters: Math.max(0, counters) });
}

/** Adds to both temporary modifiers, without bounds. */
export function modifyPowerToughness(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const power = numberField(fields, 'power');
  const toughness = numberField(fields, 'toughness');
  if (!card || power === undefined || toughness === undefined) return state;
  const powerModifier = finiteSum(card.powerModifier, power);
  const toughnessModifier = finiteSum(card.toughnessModifier, toughness);
  if (powerModifier === undefined || toughnessModifier === undefined) return state;
  return withCard(state, { ...card, powerModifier, toughnessModifier });
}

/** Sets both temporary modifiers to the given values. */
export function setPowerToughness(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const powerModifier = numberField(fields, 'powerModifier');
  const toughnessModifier = numberField(fields, 'toughnessModifier');
  if (!card || powerModifier === undefined || toughnessModifier === undefined) return state;
  return withCard(state, { ...card, powerModifier, toughnessModifier });
}

/** Clears both temporary modifiers. */
export function resetPowerToughness(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  if (!card) return state;
  return withCard(state, { ...card, powerModifier: 0, toughnessModifier: 0 });
}

/**
 * A named counter exists only while positive. The value is rounded down first, so a fraction
 * below 1 removes the name rather than storing a 0. A long name is cut; a card that already
 * holds the most names takes no new one.
 */
export function setNamedCounter(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const name = textField(fields, 'name')?.trim().slice(0, MAX_COUNTER_NAME_LENGTH);
  const value = numberField(fields, 'value');
  if (!card || !name || value === undefined) return state;
  const stored = Math.floor(value);
  const known = Object.hasOwn(card.namedCounters, name);
  if (!known && stored > 0 && Object.keys(card.namedCounters).length >= MAX_NAMED_COUNTERS) return state;
  // Built from entries so any name, "__proto__" included, stays an ordinary own key; an updated
  // name keeps its place.
  const entries: [string, number][] = Object.entries(card.namedCounters).filter(([key]) => key !== name || stored > 0);
  if (stored > 0) {
    const index = entries.findIndex(([key]) => key === name);
    if (index >= 0) entries[index] = [name, stored];
    else entries.push([name, stored]);
  }
  return withCard(state, { ...card, namedCounters: Object.fromEntries(entries) });
}
