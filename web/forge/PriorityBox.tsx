import { priorityButtons } from './choices';
import { useMatch } from './matchContext';
import type { ForgeMode } from './types';

const CONCESSION_TEXT: Record<ForgeMode, string> = {
  cube: 'Forge will record a win for your opponent in the bracket.',
  commander: 'You will leave the game. Forge records the outcome when the game ends.',
  preview: 'Forge will register your loss. The normal table and league points are unaffected.',
};

/** Keep, mulligan, pass and concede, each only when offered. */
export function PriorityBox() {
  const match = useMatch();
  const buttons = priorityButtons(match.board.view);
  if (buttons.length === 0) return null;
  const busy = match.state.busy;
  return (
    <section className="forge-section forge-priority" aria-label="Priority">
      {buttons.includes('keep') && (
        <button
          type="button"
          className="qm-button qm-button--primary"
          disabled={busy}
          onClick={() => match.client.choose('keep')}
        >
          Keep hand
        </button>
      )}
      {buttons.includes('mulligan') && (
        <button type="button" className="qm-button" disabled={busy} onClick={() => match.client.choose('mulligan')}>
          Mulligan
        </button>
      )}
      {buttons.includes('pass') && (
        <button
          type="button"
          className="qm-button qm-button--primary"
          disabled={busy}
          onClick={() => match.client.choose('pass')}
        >
          Pass priority <kbd>Space</kbd>
        </button>
      )}
      {buttons.includes('concede') && (
        <button
          type="button"
          className="qm-button forge-priority__concede"
          disabled={busy}
          aria-expanded={match.state.concessionOpen}
          onClick={() => match.client.toggleConcession()}
        >
          Concede…
        </button>
      )}
    </section>
  );
}

export function ConcessionPanel({ mode }: { mode: ForgeMode }) {
  const match = useMatch();
  if (!match.state.concessionOpen || !(match.board.view.choices ?? []).includes('concede')) return null;
  return (
    <section className="forge-section forge-concession" aria-labelledby="forge-concession-title">
      <h3 id="forge-concession-title">{mode === 'preview' ? 'Concede this preview?' : 'Concede this match?'}</h3>
      <p>{CONCESSION_TEXT[mode]}</p>
      <div className="forge-decision__buttons">
        <button type="button" className="qm-button" onClick={() => match.client.closeConcession()}>
          Keep playing
        </button>
        <button
          type="button"
          className="qm-button qm-button--danger"
          disabled={match.state.busy}
          onClick={() => {
            match.client.closeConcession();
            match.client.choose('concede');
          }}
        >
          Confirm concession
        </button>
      </div>
    </section>
  );
}
