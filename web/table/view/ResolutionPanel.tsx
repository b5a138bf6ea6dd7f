import type { TableState } from '../types';
import { playerName } from './derived';
import type { TableHandlers } from './handlers';

/** The resolution stack from the top down, and who holds priority. */
export function ResolutionPanel({ state, handlers }: { state: TableState; handlers: TableHandlers }) {
  const items = [...state.resolutionStack].reverse();
  return (
    // Focusable so a keyboard user can scroll a long stack; its items are not controls.
    <section className="resolution-panel scroll-region" aria-label="Resolution order" tabIndex={0}>
      <h2 className="resolution-panel__head">
        Resolution order <span>Last in → first out</span>
      </h2>
      <ol className="resolution-panel__items">
        {items.map((item) => (
          <li
            key={item.id}
            onMouseEnter={() => handlers.hoverCard(item.sourceId)}
            onMouseLeave={() => handlers.hoverCard(null)}
          >
            <span className="resolution-panel__label">{item.label}</span>
            <span className="resolution-panel__meta">
              {playerName(state, item.controllerId)} ·{' '}
              {item.automatic ? 'Automatic after priority' : 'Resolve effects manually'}
            </span>
          </li>
        ))}
      </ol>
      <p className="resolution-panel__holder">{playerName(state, state.priorityPlayerId)} has priority</p>
    </section>
  );
}
