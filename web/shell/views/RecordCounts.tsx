import type { ReactNode } from 'react';
import type { UserProfile } from '../../platform/records';
import { countOf } from '../../ui/userView';

interface Props {
  user: UserProfile;
  className: string;
  /** The term of the first count: "Games" in the popover, "Games played" on the profile page. */
  gamesLabel: string;
  label?: string;
  /** The record may be partial: a count it lacks is left out rather than read 0. */
  onlyGiven?: boolean;
  /** Further terms after the three counts. */
  children?: ReactNode;
}

/** A user's games, wins and Honor as a description list, missing counts read 0 unless `onlyGiven`. */
export function RecordCounts({ user, className, gamesLabel, label, onlyGiven = false, children }: Props) {
  const counts = [
    { term: gamesLabel, value: user.gamesPlayed },
    { term: 'Wins', value: user.gamesWon },
    { term: 'Honor', value: user.honor },
  ].filter(({ value }) => !onlyGiven || (typeof value === 'number' && Number.isFinite(value)));
  if (counts.length === 0 && children === undefined) return null;
  return (
    <dl className={className} aria-label={label}>
      {counts.map(({ term, value }) => (
        <div key={term}>
          <dt>{term}</dt>
          <dd>{countOf(value)}</dd>
        </div>
      ))}
      {children}
    </dl>
  );
}
