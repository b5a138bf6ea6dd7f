import { ArrowLeft } from 'lucide-react';
import { memo, type ReactNode } from 'react';
import type { TableCard, TableState } from '../types';
import { playerName, turnPhaseLabel } from './derived';
import type { TableHandlers } from './handlers';
import { PhaseTrack } from './PhaseTrack';
import { PrimaryActionButton } from './PrimaryActionButton';
import { StackTray } from './StackTray';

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
        {forgeOffered && (
          <button type="button" className="table-navigation__forge" onClick={onForgePreview}>
            Forge preview
          </button>
        )}
        {fullscreenButton}
        <button type="button" className="table-navigation__back" aria-label={back} title={back} onClick={onBack}>
          <ArrowLeft aria-hidden="true" />
        </button>
      </nav>
    </section>
  );
});
