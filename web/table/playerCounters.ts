import { field, finiteSum, numberField, textField, type Fields, actionPlayer } from './fields';
import { isManaColor } from './manaColors';
import type { ManaColor, TablePlayer, TableState } from './types';
import { withPlayer } from './update';

/** Life may fall below 0. */
export function changeLife(state: TableState, player: TablePlayer, delta: number): TableState {
  const life = finiteSum(player.life, delta);
  return life === undefined ? state : withPlayer(state, { ...player, life });
}

/** Adds to a pool entry of a colour the player's pool shows; other colours change nothing. */
export function changeMana(state: TableState, playerId: string, color: ManaColor, delta: number): TableState {
  if (!Object.hasOwn(state.players, playerId)) return state;
  const player = state.players[playerId];
  if (!player.manaColors.includes(color)) return state;
  const sum = finiteSum(player.manaPool[color], delta);
  if (sum === undefined) return state;
  const amount = Math.max(0, sum);
  return withPlayer(state, { ...player, manaPool: { ...player.manaPool, [color]: amount } });
}

type CounterReducer = (state: TableState, player: TablePlayer, delta: number, fields: Fields) => TableState;

/** Reads the player and the delta every counter action shares, then applies the counter's rule. */
function counterAction(rule: CounterReducer) {
  return (state: TableState, fields: Fields): TableState => {
    const player = actionPlayer(state, fields);
    const delta = numberField(fields, 'delta');
    if (!player || delta === undefined) return state;
    return rule(state, player, delta, fields);
  };
}

/** CHANGE_LIFE: life without a lower bound. */
export const changeLifeAction = counterAction(changeLife);

/** CHANGE_POISON: poison counters, never below 0. */
export const changePoisonAction = counterAction((state, player, delta) => {
  const poison = finiteSum(player.poison, delta);
  return poison === undefined ? state : withPlayer(state, { ...player, poison: Math.max(0, poison) });
});

/** CHANGE_COMMANDER_TAX: never below 0. */
export const changeCommanderTaxAction = counterAction((state, player, delta) => {
  const tax = finiteSum(player.commanderTax, delta);
  return tax === undefined ? state : withPlayer(state, { ...player, commanderTax: Math.max(0, tax) });
});

/** CHANGE_COMMANDER_DAMAGE: damage taken from one seat's commander, never below 0. */
export const changeCommanderDamageAction = counterAction((state, player, delta, fields) => {
  const source = textField(fields, 'sourcePlayerId');
  // The source must be a seat: an unknown id would add a key that names nobody.
  if (source === undefined || !Object.hasOwn(state.players, source)) return state;
  const current = Object.hasOwn(player.commanderDamage, source) ? player.commanderDamage[source] : 0;
  const damage = finiteSum(current, delta);
  if (damage === undefined) return state;
  const commanderDamage = { ...player.commanderDamage, [source]: Math.max(0, damage) };
  return withPlayer(state, { ...player, commanderDamage });
});

/** CHANGE_MANA: one pool entry of a colour the player's pool shows. */
export const changeManaAction = counterAction((state, player, delta, fields) => {
  const color = field(fields, 'color');
  return isManaColor(color) ? changeMana(state, player.id, color, delta) : state;
});
