// The accessible label and the marks of a card tile.
import { cardActionLabel, type BoardAction } from './choices';
import type { ForgeCard, ForgeGameView } from './types';

/** The tile's accessible label: its action, then the card's state after commas. */
export function cardTileLabel(
  view: ForgeGameView,
  card: ForgeCard,
  action: BoardAction | undefined,
  actions: string[],
  combatMarks: string[],
): string {
  let head: string;
  if (action) head = action.label;
  else if (actions.length === 1) {
    const only = actions[0];
    const label = cardActionLabel(view, only);
    head = only.startsWith('land:') && label !== 'Play land' ? label : `${defaultOf(only)} ${card.name}`;
  } else if (actions.length > 1) head = `Choose action for ${card.name}`;
  else head = `Inspect ${card.name}`;
  const parts = [head];
  if (card.tapped) parts.push('tapped');
  if (hasStat(card.power) && hasStat(card.toughness)) parts.push(`${card.power}/${card.toughness}`);
  if (combatMarks.length > 0) parts.push(combatMarks.join('; '));
  const counters = counterList(card);
  if (counters) parts.push(`counters: ${counters}`);
  if (card.chosenColors.length > 0) parts.push(`chosen colors: ${card.chosenColors.join(', ')}`);
  if (card.protection.length > 0) parts.push(`protection from ${card.protection.join(', ')}`);
  return parts.join(', ');
}

const defaultOf = (choice: string) =>
  choice.startsWith('land:') ? 'Play land' : choice.startsWith('activate:') ? 'Activate' : 'Cast';

export const hasStat = (value: unknown) => value !== null && value !== undefined && value !== '';

/** Each counter as its value, a blank and its name, joined by ", ". */
export const counterList = (card: ForgeCard) =>
  Object.keys(card.counters)
    .map((name) => `${card.counters[name]} ${name}`)
    .join(', ');

export const counterSum = (card: ForgeCard) => Object.values(card.counters).reduce((sum, n) => sum + n, 0);
