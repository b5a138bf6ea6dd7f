import type { UserProfile } from '../../platform/records';
import { shownLevel } from '../../ui/levels';
import { countOf, displayNameOf } from '../../ui/userView';
import { Avatar } from './Avatar';
import { Badge } from './Badge';
import { RecordCounts } from './RecordCounts';
import { TierBadge } from '../../ui/TierBadge';

interface Props {
  id?: string;
  user: UserProfile;
  /**
   * The record is the answered profile, so a figure it lacks is none (0, "Unranked"). Otherwise it
   * is only what the row was given, and a figure it lacks is not known: it is left out.
   */
  complete: boolean;
  /** Why the profile could not be asked for, shown under what the row was given. */
  failure?: string;
  /** The services answered that there is no such user: nothing of a record is shown. */
  notFound?: boolean;
}

export const PROFILE_NOT_FOUND_TEXT = 'Profile not found.';

const given = (value: unknown) => typeof value === 'number' && Number.isFinite(value);

/** The popover of a profile trigger: who the user is and their record, as far as it is known. */
export function ProfilePeek({ id, user, complete, failure, notFound = false }: Props) {
  const tier = complete || (typeof user.leagueRank?.tier === 'string' && user.leagueRank.tier !== '');
  const points = complete || given(user.leaguePoints);
  const level = complete || given(user.level) || given(user.xp);
  const xp = complete || given(user.xp);
  const head = (
    <div className="profile-peek__head">
      <Avatar user={user} size="lg" />
      <div>
        <strong className="profile-peek__name">{displayNameOf(user)}</strong>
        <span className="profile-peek__handle">
          @{user.username ?? ''} <Badge user={user} />
        </span>
      </div>
    </div>
  );
  if (notFound) {
    return (
      <div className="profile-peek" id={id} role="dialog" aria-label={`Profile of ${displayNameOf(user)}`}>
        {head}
        <p className="profile-peek__failure">{PROFILE_NOT_FOUND_TEXT}</p>
      </div>
    );
  }
  return (
    <div className="profile-peek" id={id} role="dialog" aria-label={`Profile of ${displayNameOf(user)}`}>
      {head}
      {(tier || points) && (
        <div className="profile-peek__league">
          {tier && <TierBadge rank={user.leagueRank} />}
          {points && <span>{countOf(user.leaguePoints)} pts</span>}
        </div>
      )}
      {level && (
        <div className="profile-peek__level">
          Level {shownLevel(user)} {xp && <span>{countOf(user.xp)} XP</span>}
        </div>
      )}
      <RecordCounts user={user} className="profile-peek__counts" gamesLabel="Games" onlyGiven={!complete} />
      {typeof user.bio === 'string' && user.bio !== '' && <p className="profile-peek__bio">{user.bio}</p>}
      {failure !== undefined && (
        <p className="profile-peek__failure" role="alert">
          {failure}
        </p>
      )}
    </div>
  );
}
