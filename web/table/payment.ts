import { isManaColor, manaSymbols } from './manaColors';
import type { ManaColor, ManaPool, TableState } from './types';
import { withPlayer } from './update';

const GENERIC_ORDER: readonly ManaColor[] = ['C', 'W', 'U', 'B', 'R', 'G'];

/**
 * Takes a cost from a player's pool as far as the pool reaches: coloured symbols first (a hybrid
 * pays with its first colour in stock), then the generic amount, colourless mana first.
 * What the pool cannot pay stays unpaid; the pool never goes below 0.
 */
export function payManaCost(state: TableState, playerId: string, cost: string): TableState {
  if (!Object.hasOwn(state.players, playerId) || cost === '') return state;
  const player = state.players[playerId];
  const pool: ManaPool = { ...player.manaPool };
  let generic = 0;
  for (const symbol of manaSymbols(cost)) {
    if (/^\d+$/.test(symbol)) {
      generic += Number(symbol);
      continue;
    }
    const color = symbol.split('/').find((part) => isManaColor(part) && pool[part] > 0);
    if (color) pool[color as ManaColor] -= 1;
  }
  for (const color of GENERIC_ORDER) {
    if (generic <= 0) break;
    const paid = Math.min(pool[color], generic);
    pool[color] -= paid;
    generic -= paid;
  }
  return withPlayer(state, { ...player, manaPool: pool });
}
