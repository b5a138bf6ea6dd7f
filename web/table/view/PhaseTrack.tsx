import { PHASES, type TableState } from '../types';
import { phaseLabel } from './derived';
import type { TableHandlers } from './handlers';

/** One button per phase; only the active local player may jump to a phase, and only while nothing waits to resolve. */
export function PhaseTrack({ state, handlers }: { state: TableState; handlers: TableHandlers }) {
  const enabled = state.activePlayerId === state.localPlayerId && state.resolutionStack.length === 0;
  return (
    <nav className="phase-track" aria-label="Turn phases">
      {PHASES.map((code) => (
        <button
          key={code}
          type="button"
          className={`phase-track__phase${state.phase === code ? ' is-current' : ''}`}
          aria-current={state.phase === code ? 'step' : undefined}
          disabled={!enabled}
          onClick={() => handlers.dispatch({ type: 'SET_PHASE', phase: code })}
        >
          {phaseLabel(code)}
        </button>
      ))}
    </nav>
  );
}
