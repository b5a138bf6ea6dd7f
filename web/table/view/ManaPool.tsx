import type { TableHandlers } from './handlers';
import type { TablePlayer } from '../types';
import { MANA_COLOR_NAMES, ManaSymbol } from '../../catalog';

/** A player's mana: one symbol per colour with the amount; the own pool has "−" and "+" on hover. */
export function ManaPool({ player, own, handlers }: { player: TablePlayer; own: boolean; handlers: TableHandlers }) {
  const change = (color: TablePlayer['manaColors'][number], delta: number) =>
    handlers.dispatch({ type: 'CHANGE_MANA', playerId: player.id, color, delta });
  return (
    <ul className="mana-pool" aria-label="Mana pool">
      {player.manaColors.map((color) => (
        <li key={color} className="mana-pool__entry" data-mana-color={color}>
          {own && (
            <button
              type="button"
              className="mana-pool__step"
              aria-label={`Remove ${MANA_COLOR_NAMES[color]} mana`}
              onClick={() => change(color, -1)}
            >
              −
            </button>
          )}
          <span className="mana-pool__symbol">
            <ManaSymbol color={color} label={`${MANA_COLOR_NAMES[color]} mana`} size={20} />
            <span className="mana-pool__amount">{player.manaPool[color]}</span>
          </span>
          {own && (
            <button
              type="button"
              className="mana-pool__step"
              aria-label={`Add ${MANA_COLOR_NAMES[color]} mana`}
              onClick={() => change(color, 1)}
            >
              +
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}
