import { cardList } from './cardIndex';
import { actionCard, actionPlayer, type Fields } from './fields';
import { basicLandColor } from './manaColors';
import { changeMana } from './playerCounters';
import type { TableCard, TableState } from './types';
import { withCard, withCards } from './update';

/** Taps a battlefield card; tapping an untapped basic land adds its mana to its controller. */
export function tapCard(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  if (!card || card.zone !== 'battlefield') return state;
  if (card.tapped && card.rotation === 90) return state;
  const next = withCard(state, { ...card, tapped: true, rotation: 90 });
  const color = card.tapped ? undefined : basicLandColor(card.name);
  return color ? changeMana(next, card.controllerId, color, 1) : next;
}

/** Untaps a battlefield card. */
export function untapCard(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  if (!card || card.zone !== 'battlefield') return state;
  return isUntapped(card) ? state : withCard(state, untapped(card));
}

/** Untaps the player's battlefield; pools and the phase are the players' own business. */
export function untapAll(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  if (!player) return state;
  const changed = cardList(state.cards)
    .filter((card) => card.zone === 'battlefield' && card.controllerId === player.id && !isUntapped(card))
    .map(untapped);
  return withCards(state, changed);
}

const isUntapped = (card: TableCard) => !card.tapped && card.rotation === 0;
const untapped = (card: TableCard): TableCard => ({ ...card, tapped: false, rotation: 0 });
