import { ArrowLeft, Hand } from 'lucide-react';
import type { ReactNode } from 'react';
import { FullscreenButton } from '../ui/FullscreenButton';
import { autoPassShown } from './autoPass';
import { isLocalDecision } from './choices';
import { useMatch } from './matchContext';
import { PHASES, phaseLabel } from './phases';
import { seatName, substituteNames } from './seatNames';

interface Props {
  backText: string;
  onBack(): void;
  tableKey: string;
  /** The page's notice, below every control of the rail. */
  notice?: ReactNode;
}

/** "Turn timeline": navigation, the turn box, the phases, the hold-priority toggle and the page's notice. */
export function TurnRail({ backText, onBack, tableKey, notice }: Props) {
  const match = useMatch();
  const { view, localId } = match.board;
  const type = view.type ?? '';
  const opening = type === 'openingHand' || type === 'bottom';
  const first =
    type === 'startChoice'
      ? 'Choose who starts'
      : opening
        ? 'Opening hand'
        : `Turn ${view.turn ?? 0} · ${phaseLabel(view.phase ?? '')}`;
  const second = !view.activeSeat
    ? 'Before the first turn'
    : view.activeSeat === localId
      ? 'Your turn'
      : `${seatName(match.seats, view.activeSeat)}’s turn`;
  const third = view.pending
    ? 'Resolving…'
    : view.seat === localId
      ? type === 'openingHand'
        ? substituteNames(view.instruction ?? '', match.seats)
        : 'Your decision'
      : `Waiting for ${seatName(match.seats, view.seat)}`;
  const hold = match.state.hold === tableKey;
  const showPhases = !['startChoice', 'openingHand', 'bottom'].includes(type);
  return (
    <nav className="forge-rail" aria-label="Turn timeline">
      <div className="forge-rail__nav">
        <button
          type="button"
          className="qm-icon-button"
          aria-label={backText}
          title={backText}
          disabled={match.state.leaving}
          onClick={() => match.client.leave(onBack)}
        >
          <ArrowLeft size={18} />
        </button>
        <a className="forge-rail__hand-link qm-icon-button" href="#forge-hand" aria-label="Your hand" title="Your hand">
          <Hand size={18} />
        </a>
        <FullscreenButton />
      </div>
      <div className={`forge-turn${isLocalDecision(view, localId) ? ' is-yours' : ''}`}>
        <strong>{first}</strong>
        <span>{second}</span>
        <small>{third}</small>
      </div>
      <ol className="forge-phases" aria-label="Turn phases">
        {PHASES.map((p) => {
          const current = showPhases && p.code === view.phase;
          return (
            <li
              key={p.code}
              className={`${p.combat ? 'is-combat' : ''}${current ? ' is-current' : ''}`}
              aria-current={current ? 'step' : undefined}
            >
              {p.label}
            </li>
          );
        })}
      </ol>
      {autoPassShown(view, localId) && (
        <button
          type="button"
          className={`qm-button forge-hold${hold ? ' is-on' : ''}`}
          aria-pressed={hold}
          title="Stop auto-pass and decide each priority window manually"
          onClick={() => match.client.toggleHold()}
        >
          Hold priority <span>{hold ? 'On' : 'Off'}</span>
        </button>
      )}
      {notice && <div className="forge-rail__notice">{notice}</div>}
    </nav>
  );
}
