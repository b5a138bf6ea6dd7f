import type { ReactNode } from 'react';
import type { UserProfile } from '../../platform/records';
import type { ListState } from '../../shared/listState';
import { standingsRows } from '../league';
import { ListBody } from './ListBody';
import { PersonRow } from './PersonRow';
import { TierBadge } from '../../ui/TierBadge';

interface Props {
  board: ListState<UserProfile>;
  ownId: string;
  /** The page's loading word while the standings are asked for. */
  asking?: ReactNode;
  onRetry?: () => void;
}

/** The league standings: position, person, tier, points and verified record; the user's own row marked. */
export function StandingsList({ board, ownId, asking, onRetry }: Props) {
  return (
    <ListBody
      list={board}
      empty="No qualified players yet."
      asking={asking}
      unavailable="Standings are unavailable."
      onRetry={onRetry}
    >
      {(rows) => (
        <ol className="league-standings" aria-label="Commander league standings">
          {standingsRows(rows, ownId).map((row) => (
            <li key={row.key} className={`league-row${row.you ? ' league-row--you' : ''}`}>
              <span className="league-row__position">{row.position}</span>
              <div className="league-row__person">
                <PersonRow user={row.user} />
              </div>
              <span className="league-row__tier">
                <TierBadge rank={row.user.leagueRank} />
              </span>
              <span className="league-row__points">{row.points}</span>
              <span className="league-row__record">{row.record}</span>
            </li>
          ))}
        </ol>
      )}
    </ListBody>
  );
}
