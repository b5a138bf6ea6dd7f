import { drawCards } from './draw';
import { changeLife, changeMana } from './playerCounters';
import type { ManaColor, StackItem, TableState } from './types';
import { withPlayer } from './update';

export type AssistedEffectStep =
  | { kind: 'draw'; amount: number }
  | { kind: 'life'; amount: number }
  | { kind: 'mana'; amount: number; color: ManaColor };

export interface AssistedEffect {
  /** The card stays on the battlefield; its effects come with its entering, not with the spell. */
  permanent: boolean;
  effects: readonly AssistedEffectStep[];
}

const draw = (amount: number): AssistedEffectStep => ({ kind: 'draw', amount });
const life = (amount: number): AssistedEffectStep => ({ kind: 'life', amount });

// The reviewed cards whose effects the table applies itself, keyed by lower-case name.
const ASSISTED_EFFECTS: ReadonlyMap<string, AssistedEffect> = new Map([
  ['baleful strix', { permanent: true, effects: [draw(1)] }],
  ["night's whisper", { permanent: false, effects: [draw(2), life(-2)] }],
  ['treasure cruise', { permanent: false, effects: [draw(3)] }],
  ['dark ritual', { permanent: false, effects: [{ kind: 'mana', amount: 3, color: 'B' }] }],
  ['divination', { permanent: false, effects: [draw(2)] }],
  ['counsel of the soratami', { permanent: false, effects: [draw(2)] }],
  ['harmonize', { permanent: false, effects: [draw(3)] }],
  ['concentrate', { permanent: false, effects: [draw(3)] }],
  ['revitalize', { permanent: false, effects: [life(3), draw(1)] }],
  ['elvish visionary', { permanent: true, effects: [draw(1)] }],
  ['wall of omens', { permanent: true, effects: [draw(1)] }],
  ['wall of blossoms', { permanent: true, effects: [draw(1)] }],
  ['spirited companion', { permanent: true, effects: [draw(1)] }],
  ['inspiring overseer', { permanent: true, effects: [life(1), draw(1)] }],
]);

/** The reviewed effects of a card by its name in any case, or undefined for an unreviewed card. */
export function findAssistedEffect(cardName: string): AssistedEffect | undefined {
  return ASSISTED_EFFECTS.get(cardName.toLowerCase());
}

/**
 * Applies a resolving item's effects for its controller, in the entry's order. A permanent's
 * spell does nothing here: its effects wait for its entering trigger.
 */
export function applyAssistedEffects(state: TableState, item: StackItem, entry: AssistedEffect): TableState {
  if (item.kind === 'spell' && entry.permanent) return state;
  let next = state;
  for (const effect of entry.effects) {
    if (!Object.hasOwn(next.players, item.controllerId)) return next;
    const player = next.players[item.controllerId];
    if (effect.kind === 'draw') next = drawCards(next, player.id, effect.amount);
    else if (effect.kind === 'life') next = changeLife(next, player, effect.amount);
    else {
      // Mana of a colour the pool does not show yet adds the colour first, at the end.
      const withColor = player.manaColors.includes(effect.color)
        ? next
        : withPlayer(next, { ...player, manaColors: [...player.manaColors, effect.color] });
      next = changeMana(withColor, player.id, effect.color, effect.amount);
    }
  }
  return next;
}
