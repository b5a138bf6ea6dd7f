import type { DraftView, DraftViewMatch } from '../draft/types';

/** A word under the entry button of one match, while its entry waits. */
export interface EntryWord {
  matchId: string;
  text: string;
}

interface Props {
  view: DraftView;
  userId: string;
  busy: boolean;
  /** What the entry under way is waiting for, under its match's button. */
  entryWord: EntryWord | null;
  onEnter: (match: DraftViewMatch) => void;
  onVote: (match: DraftViewMatch, winnerId: string) => void;
  onAdvanceDev: (match: DraftViewMatch, winnerId: string) => void;
}

/** The single-elimination bracket, one column per round. */
export function BracketPanel({ view, userId, busy, entryWord, onEnter, onVote, onAdvanceDev }: Props) {
  const forge = view.engine === 'forge';
  const nameOf = (id: string | null) =>
    id === null ? 'BYE' : (view.players.find((player) => player.id === id)?.name ?? id);
  const isBot = (id: string | null) =>
    id !== null && (view.players.find((player) => player.id === id)?.bot ?? id.startsWith('bot-'));
  const rounds = [...new Set(view.matches.map((match) => match.round))].sort((a, b) => a - b);
  return (
    <section className="cube-panel" aria-labelledby="cube-bracket-title">
      <h2 id="cube-bracket-title">
        {view.championId ? `Champion · ${nameOf(view.championId)}` : 'Tournament bracket'}
      </h2>
      <p className="cube-muted">
        {forge
          ? 'Single elimination · 20 life · Forge records the winner. Draws are replayed.'
          : 'One game per match · 20 life · both players confirm the winner.'}
      </p>
      <div className="cube-bracket">
        {rounds.map((round) => (
          <div key={round} className="cube-bracket__round" role="group" aria-label={`Round ${round}`}>
            <h3>Round {round}</h3>
            {view.matches
              .filter((match) => match.round === round)
              .map((match) => {
                const players = match.players.filter((id): id is string => id !== null);
                const mine = players.includes(userId);
                const open = match.winnerId === null;
                const votes = Object.keys(match.votes).length;
                const devOnly = open && view.hostId === userId && players.length > 0 && players.every(isBot);
                return (
                  <article key={match.id} className="cube-match" aria-label={`Match ${match.id}`}>
                    <ul className="cube-match__players">
                      {match.players.map((id, i) => (
                        <li
                          key={id ?? `bye-${i}`}
                          className={id !== null && match.winnerId === id ? 'is-winner' : undefined}
                        >
                          {nameOf(id)}
                          {id !== null && match.winnerId === id ? ' · winner' : ''}
                        </li>
                      ))}
                    </ul>
                    {open && mine && (
                      <div className="cube-match__actions">
                        {(match.gameNumber ?? 0) > 1 && <span className="cube-muted">Game {match.gameNumber}</span>}
                        <button
                          type="button"
                          className="qm-button cube-primary"
                          disabled={busy}
                          onClick={() => onEnter(match)}
                        >
                          {forge ? 'Enter Forge duel' : 'Enter / resume duel'}
                        </button>
                        {/* Its room is kept, so that the word of a slow entry moves nothing in the bracket. */}
                        <p className="cube-match__wait" role="status">
                          {entryWord?.matchId === match.id ? entryWord.text : ''}
                        </p>
                        {!forge && (
                          <>
                            <p className="cube-muted">Report winner — both players must agree</p>
                            {players.map((id) => (
                              <button
                                key={id}
                                type="button"
                                className="qm-button"
                                disabled={busy}
                                onClick={() => onVote(match, id)}
                              >
                                Winner: {nameOf(id)}
                                {match.votes[userId] === id ? ' · your vote' : ''}
                              </button>
                            ))}
                            {votes > 0 && <p className="cube-muted">{votes} confirmation(s); waiting for agreement.</p>}
                          </>
                        )}
                      </div>
                    )}
                    {devOnly && (
                      <div className="cube-match__actions">
                        <p className="cube-muted">Development-only match</p>
                        {players.map((id) => (
                          <button
                            key={id}
                            type="button"
                            className="qm-button"
                            disabled={busy}
                            onClick={() => onAdvanceDev(match, id)}
                          >
                            Advance DEV: {nameOf(id)}
                          </button>
                        ))}
                      </div>
                    )}
                  </article>
                );
              })}
          </div>
        ))}
      </div>
    </section>
  );
}
