import type { UserProfile } from '../../platform/records';
import { leagueFigures } from '../league';
import { shownLevel } from '../../ui/levels';
import { countOf, displayNameOf } from '../../ui/userView';
import { Avatar } from './Avatar';
import { Badge } from './Badge';
import { RecordCounts } from './RecordCounts';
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
        <span>{leagueFigures(user).points} pts</span>
      </div>
      <div className="profile-peek__level">
        Level {shownLevel(user)} <span>{countOf(user.xp)} XP</span>
      </div>
      <RecordCounts user={user} className="profile-peek__counts" gamesLabel="Games" />
      {typeof user.bio === 'string' && user.bio !== '' && <p className="profile-peek__bio">{user.bio}</p>}
    </div>
  );
}
