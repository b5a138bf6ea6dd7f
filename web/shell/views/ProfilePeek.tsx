import type { UserProfile } from '../../platform/records';
import { shownLevel } from '../../ui/levels';
import { countOf, displayNameOf } from '../../ui/userView';
import { Avatar } from './Avatar';
import { Badge } from './Badge';
import { TierBadge } from '../../ui/TierBadge';

/** The popover of a profile trigger: who the user is and their record. */
export function ProfilePeek({ id, user }: { id?: string; user: UserProfile }) {
  return (
    <div className="profile-peek" id={id} role="dialog" aria-label={`Profile of ${displayNameOf(user)}`}>
      <div className="profile-peek__head">
        <Avatar user={user} size="lg" />
        <div>
          <strong className="profile-peek__name">{displayNameOf(user)}</strong>
          <span className="profile-peek__handle">
            @{user.username ?? ''} <Badge user={user} />
          </span>
        </div>
      </div>
      <div className="profile-peek__league">
        <TierBadge rank={user.leagueRank} />
        <span>{countOf(user.leaguePoints)} pts</span>
      </div>
      <div className="profile-peek__level">
        Level {shownLevel(user)} <span>{countOf(user.xp)} XP</span>
      </div>
      <dl className="profile-peek__counts">
        <div>
          <dt>Games</dt>
          <dd>{countOf(user.gamesPlayed)}</dd>
        </div>
        <div>
          <dt>Wins</dt>
          <dd>{countOf(user.gamesWon)}</dd>
        </div>
        <div>
          <dt>Honor</dt>
          <dd>{countOf(user.honor)}</dd>
        </div>
      </dl>
      {typeof user.bio === 'string' && user.bio !== '' && <p className="profile-peek__bio">{user.bio}</p>}
    </div>
  );
}
