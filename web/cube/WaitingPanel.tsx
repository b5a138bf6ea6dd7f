import type { DraftView } from '../draft/types';

/** The waiting room: the invitation, and for the host the dev players and the start. */
export function WaitingPanel({
  view,
  isHost,
  busy,
  onAddDev,
  onStart,
}: {
  view: DraftView;
  isHost: boolean;
  busy: boolean;
  onAddDev: () => void;
  onStart: () => void;
}) {
  const full = view.players.length >= view.size;
  return (
    <section className="cube-panel" aria-labelledby="cube-waiting-title">
      <h2 id="cube-waiting-title">Gather your table</h2>
      <p>
        Invite friends with code {view.id}. Everyone receives three 15-card packs. Passing direction: left, right, left.
        Picks wait for every real player; no timer in this beta.
      </p>
      {isHost && (
        <div className="cube-actions">
          <button type="button" className="qm-button" disabled={busy || full} onClick={onAddDev}>
            Add dev player
          </button>
          <button type="button" className="qm-button cube-primary" disabled={busy || !full} onClick={onStart}>
            Start draft
          </button>
        </div>
      )}
    </section>
  );
}
