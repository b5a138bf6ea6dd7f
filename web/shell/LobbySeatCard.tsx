import { Check, Crown, X } from 'lucide-react';
import type { LobbySeat } from '../platform/records';
import { shownLevel } from '../ui/levels';
import { displayNameOf } from '../ui/userView';
import { Avatar } from './views/Avatar';
import { Badge } from './views/Badge';
import { ProfileTrigger } from './views/ProfileTrigger';

interface SeatProps {
  seat: LobbySeat;
  isHostSeat: boolean;
  canKick: boolean;
  onKick: () => void;
}

/** One occupied seat of the room. */
export function LobbySeatCard({ seat, isHostSeat, canKick, onKick }: SeatProps) {
  const name = displayNameOf(seat);
  return (
    <li className={`lobby-seat${seat.ready ? ' is-ready' : ''}`}>
      <Avatar user={seat} />
      <span className="lobby-seat__text">
        <span className="lobby-seat__name">
          {name} <Badge user={seat} />
          {isHostSeat && (
            <span className="mark">
              <Crown size={12} aria-hidden="true" /> Host
            </span>
          )}
          {seat.bot && <span className="mark">DEV</span>}
        </span>
        <span className="lobby-seat__line">
          {seat.bot ? (
            `@${seat.username ?? ''}`
          ) : (
            <ProfileTrigger user={{ ...seat, id: seat.userId, presence: 'online' }} />
          )}
          {` · Level ${shownLevel(seat)}`}
        </span>
        <span className="lobby-seat__deck">{seat.deckName ?? 'No deck selected'}</span>
        <small className="lobby-seat__commander">{seat.commander ?? 'Choose a Commander deck'}</small>
        <span className="lobby-seat__ready">
          {seat.ready ? (
            <>
              <Check size={14} aria-hidden="true" /> Ready
            </>
          ) : (
            'Not ready'
          )}
        </span>
      </span>
      {canKick && (
        <button type="button" className="icon-button lobby-seat__kick" aria-label={`Kick ${name}`} onClick={onKick}>
          <X size={16} aria-hidden="true" />
        </button>
      )}
    </li>
  );
}

/** An empty place of the room, numbered from 1. */
export function EmptySlot({ number, isHost, onAddBot }: { number: number; isHost: boolean; onAddBot: () => void }) {
  return (
    <li className="lobby-seat lobby-seat--empty">
      <span className="lobby-seat__number">{number}</span>
      <span className="lobby-seat__text">
        <strong>Open player slot</strong>
        <small>Invite a friend or add a development player.</small>
        {isHost && (
          <button type="button" className="qm-button" onClick={onAddBot}>
            Add dev player
          </button>
        )}
      </span>
    </li>
  );
}
