import type { DraftView } from '../draft/types';

/** The open draft's name, code and head count, with the way back to the menu. */
export function SessionBar({ view, busy, onMenu }: { view: DraftView; busy: boolean; onMenu: () => void }) {
  return (
    <div className="cube-session">
      <strong className="cube-session__name">{view.name}</strong>
      <span>Code {view.id}</span>
      <span>
        {view.players.length}/{view.size} players
      </span>
      <button type="button" className="qm-button cube-session__menu" disabled={busy} onClick={onMenu}>
        Draft menu
      </button>
    </div>
  );
}
