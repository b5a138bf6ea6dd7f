import { ArrowLeft } from 'lucide-react';
import { memo, type ReactNode } from 'react';
import type { TableCard, TableState } from '../types';
import { playerName, turnPhaseLabel } from './derived';
import type { TableHandlers } from './handlers';
import { PhaseTrack } from './PhaseTrack';
import { PrimaryActionButton } from './PrimaryActionButton';
import { StackTray } from './StackTray';
import { LEAVE_WAIT_TEXT } from './useLeaveWhenSent';

interface Props {
  state: TableState;
  stackCards: readonly TableCard[];
  seats: 2 | 4;
  localTable: boolean;
  handlers: TableHandlers;
  forgeOffered: boolean;
  onForgePreview(): void;
  fullscreenButton?: ReactNode;
  onBack(): void;
  /** A way off is waiting for the player's last actions: it says so, and the ways off are held. */
  leaving: boolean;
}

/** Turn status, stack tray, phase track, the primary action and the window actions. */
export const TopBar = memo(function TopBar({
  state,
  stackCards,
  seats,
  localTable,
  handlers,
  forgeOffered,
  onForgePreview,
  fullscreenButton,
  onBack,
  leaving,
}: Props) {
  const back = seats === 2 ? 'Back to bracket' : 'Leave game';
  return (
    <section className={`shared-center${stackCards.length > 0 ? ' has-stack' : ''}`} aria-label="Table controls">
      <div className="turn-status">
        <span className="turn-status__turn">Turn {state.turn}</span>
        <span className="turn-status__player">{playerName(state, state.activePlayerId)}</span>
        <span className="turn-status__phase">{turnPhaseLabel(state.phase)}</span>
      </div>
      <StackTray cards={stackCards} localPlayerId={state.localPlayerId} handlers={handlers} />
      <PhaseTrack state={state} handlers={handlers} />
      <PrimaryActionButton state={state} localTable={localTable} handlers={handlers} />
      <nav className="table-navigation" aria-label="Table navigation">
        {leaving && (
          <p className="table-navigation__leaving" role="status">
            {LEAVE_WAIT_TEXT}
          </p>
        )}
        {forgeOffered && (
          <button type="button" className="table-navigation__forge" disabled={leaving} onClick={onForgePreview}>
            Forge preview
          </button>
        )}
        {fullscreenButton}
        <button
          type="button"
          className="table-navigation__back"
          aria-label={back}
          title={back}
          disabled={leaving}
          onClick={onBack}
        >
          <ArrowLeft aria-hidden="true" />
        </button>
      </nav>
    </section>
  );
});
