import type { UserProfile } from '../../platform/records';
import { standingsRows } from '../league';
import { EmptyNote } from './Headings';
import { PersonRow } from './PersonRow';
import { TierBadge } from '../../ui/TierBadge';

/** The league standings: position, person, tier, points and verified record; the user's own row marked. */
export function StandingsList({ board, ownId }: { board: UserProfile[]; ownId: string }) {
  if (board.length === 0) return <EmptyNote>No qualified players yet.</EmptyNote>;
  return (
    <ol className="league-standings" aria-label="Commander league standings">
      {standingsRows(board, ownId).map((row) => (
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
  );
}
