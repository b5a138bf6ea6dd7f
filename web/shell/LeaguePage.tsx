import { leagueFigures, leagueRecordOf, leagueTierLine } from './league';
import type { ShellPageProps } from './shellPage';
import { knownItems, listStateOf } from '../shared/listState';
import { useLoadEffect } from '../shared/useLoadEffect';
import { usePlatform } from '../ui/PlatformContext';
import { PageHeading, SectionTitle } from './views/Headings';
import { StandingsList } from './views/StandingsList';
import { TierBadge } from '../ui/TierBadge';
import './screens.css';

/** The league page: the user's rank, the top of the standings, and how points are earned. */
export function LeaguePage({ user }: ShellPageProps) {
  const platform = usePlatform();
  const standingsLoad = useLoadEffect(() => (platform.isOnline ? platform.fetchLeaderboard() : undefined), [platform], {
    showsError: true,
  });
  const board = listStateOf(standingsLoad);
  const record = leagueRecordOf(knownItems(board), user);
  const figures = leagueFigures(record);

  const standings = platform.isOnline ? (
    <StandingsList
      board={board}
      ownId={user.id}
      asking={<p className="league-page__note">Loading standings…</p>}
      onRetry={standingsLoad.reload}
    />
  ) : (
    <p className="league-page__note">Standings are available when connected to Quillmere online services.</p>
  );

  return (
    <div className="league-page">
      <PageHeading
        kicker="League"
        title="Commander standings"
        text="Progress from eligible four-player Forge games. Tabletop confirmations and previews do not earn league points."
      />
      <section className="qm-panel league-summary" aria-label="Your league rank">
        <div className="league-summary__rank">
          <span className="league-summary__label">Your rank</span>
          <TierBadge rank={record.leagueRank} />
        </div>
        <strong className="league-summary__points">{figures.points} points</strong>
        <span className="league-summary__record">
          {figures.wins} wins · {figures.games} verified games
        </span>
        <p className="league-summary__line">{leagueTierLine(record.leagueRank)}</p>
      </section>
      <section className="qm-panel league-board" aria-label="Leaderboard">
        <SectionTitle title="Leaderboard" note="Top 20 · points, then wins" />
        {standings}
      </section>
      <details className="qm-panel league-rules">
        <summary>Points and eligibility</summary>
        <p>
          +10 points per eligible game and +20 for a win. Forge must record the result from a pod of four real players,
          with at least ten minutes of play and five lands played or spells cast per player. Three verified games
          qualify you for Bronze. Points measure progress, not matchmaking skill or Honor.
        </p>
      </details>
    </div>
  );
}
