import { Shield } from 'lucide-react';
import type { LeagueRank } from '../platform/records';
import { tierOf } from './userView';

/** A shield and the league tier word, "Unranked" without one. */
export function TierBadge({ rank }: { rank: LeagueRank | undefined }) {
  const tier = tierOf(rank);
  return (
    <span className={`league-badge league-badge--${tier.modifier}`}>
      <Shield size={14} aria-hidden="true" />
      {tier.word}
    </span>
  );
}
