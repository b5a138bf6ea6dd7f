import type { ReactNode } from 'react';
import type { UserProfile } from '../../platform/records';
import { countOf } from '../../ui/userView';

interface Props {
  user: UserProfile;
  className: string;
  /** The term of the first count: "Games" in the popover, "Games played" on the profile page. */
  gamesLabel: string;
  label?: string;
  /** Further terms after the three counts. */
  children?: ReactNode;
}

/** A user's games, wins and Honor as a description list, missing counts read 0. */
export function RecordCounts({ user, className, gamesLabel, label, children }: Props) {
  return (
    <dl className={className} aria-label={label}>
      <div>
        <dt>{gamesLabel}</dt>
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
      {children}
    </dl>
  );
}
