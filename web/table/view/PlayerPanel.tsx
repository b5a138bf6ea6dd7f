import { memo } from 'react';
import type { TablePlayer, TableState } from '../types';
import { Avatar } from './Avatar';
import { CommanderDamageStrip } from './CommanderDamageStrip';
import type { TableHandlers } from './handlers';
import { ManaPool } from './ManaPool';

interface Props {
  player: TablePlayer;
  own: boolean;
  active: boolean;
  /** Commander damage is kept on four-seat tables only. */
  showCommanderDamage: boolean;
  state: TableState;
  handlers: TableHandlers;
}

/** A board's player panel; an end for arrows through `data-player-target`. */
export const PlayerPanel = memo(function PlayerPanel({
  player,
  own,
  active,
  showCommanderDamage,
  state,
  handlers,
}: Props) {
  const role = active ? 'Active player' : own ? 'You' : 'Connected';
  const send = (type: 'CHANGE_LIFE' | 'CHANGE_POISON', delta: number) =>
    handlers.dispatch({ type, playerId: player.id, delta });
  return (
    <div className="player-hud" data-player-target={player.id} style={{ borderColor: player.accentColor || undefined }}>
      <Avatar player={player} />
      <div className="player-hud__who">
        <span className="player-hud__name">{player.name}</span>
        <span className="player-hud__role">{role}</span>
      </div>
      <div className="player-hud__life">
        {own && (
          <button
            type="button"
            aria-label="Lose one life"
            title="Lose one life"
            onClick={() => send('CHANGE_LIFE', -1)}
          >
            −
          </button>
        )}
        <span className="player-hud__value">{player.life}</span>
        <span className="player-hud__caption">Life</span>
        {own && (
          <button type="button" aria-label="Gain one life" title="Gain one life" onClick={() => send('CHANGE_LIFE', 1)}>
            +
          </button>
        )}
      </div>
      <div className="player-hud__poison" title="Poison">
        <button
          type="button"
          aria-label={`Remove poison from ${player.name}`}
          onClick={() => send('CHANGE_POISON', -1)}
        >
          −
        </button>
        <span className="player-hud__value">{player.poison}</span>
        <span className="player-hud__caption">Poison</span>
        <button type="button" aria-label={`Add poison to ${player.name}`} onClick={() => send('CHANGE_POISON', 1)}>
          +
        </button>
      </div>
      {own && showCommanderDamage && <CommanderDamageStrip state={state} handlers={handlers} />}
      <ManaPool player={player} own={own} handlers={handlers} />
    </div>
  );
});
