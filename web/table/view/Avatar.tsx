import type { TablePlayer } from '../types';
import { safeAvatarImage } from './urls';

/** A player's avatar: an inline picture when the player has one, else the avatar text; bordered in the accent colour. */
export function Avatar({ player, className }: { player: TablePlayer; className?: string }) {
  const image = safeAvatarImage(player.avatarImage);
  return (
    <span
      className={className ?? 'player-avatar'}
      style={{ borderColor: player.accentColor || undefined }}
      aria-hidden="true"
    >
      {image ? <img src={image} alt="" /> : player.avatar}
    </span>
  );
}
