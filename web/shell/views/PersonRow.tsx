import type { ReactNode } from 'react';
import type { UserProfile } from '../../platform/records';
import { displayNameOf, presenceOf } from '../../ui/userView';
import { Avatar } from './Avatar';
import { Badge } from './Badge';
import { ProfileTrigger } from './ProfileTrigger';

/** A person in a list: avatar, name with badge, the profile trigger and a presence dot. */
export function PersonRow({ user, children }: { user: UserProfile; children?: ReactNode }) {
  const presence = presenceOf(user);
  return (
    <div className="person-row">
      <Avatar user={user} size="sm" />
      <div className="person-row__text">
        <span className="person-row__name">
          {displayNameOf(user)} <Badge user={user} />
        </span>
        <ProfileTrigger user={user} />
      </div>
      <span className={`presence presence--${presence}`} title={presence} role="img" aria-label={presence} />
      {children}
    </div>
  );
}

/** A plain list of people, one row each. */
export function PersonList({ people }: { people: readonly UserProfile[] }) {
  return (
    <ul className="person-list">
      {people.map((person) => (
        <li key={person.id}>
          <PersonRow user={person} />
        </li>
      ))}
    </ul>
  );
}
