import { Hand, RotateCcw } from 'lucide-react';
import type { TableState } from '../types';
import { zoneCards } from '../zones';
import type { TableHandlers } from './handlers';
import type { ToolPrompt } from './prompt';

type ToolDialog = ToolPrompt;

interface Props {
  state: TableState;
  handlers: TableHandlers;
  openDialog?: (dialog: ToolDialog) => void;
  now(): number;
  random(): number;
}

/** Draw, mulligan and the fold-out table tools. */
export function TableTools({ state, handlers, openDialog, now, random }: Props) {
  const me = state.localPlayerId;
  // Looking at the top cards needs a library to look at.
  const emptyLibrary = zoneCards(state, me, 'library').length === 0;
  const dialogButton = (dialog: ToolDialog, label: string, icon?: React.ReactNode) => (
    <button
      type="button"
      disabled={!openDialog || (dialog === 'scry' && emptyLibrary)}
      onClick={() => openDialog?.(dialog)}
    >
      {icon}
      {label}
    </button>
  );
  const items = [...state.resolutionStack].reverse();
  return (
    <section className="table-tools" aria-label="Table tools">
      <div className="table-tools__main">
        {dialogButton('draw', 'Draw X', <Hand aria-hidden="true" />)}
        {dialogButton('mulligan', 'Mulligan', <RotateCcw aria-hidden="true" />)}
      </div>
      <details className="table-tools__more">
        <summary>Table tools</summary>
        <div className="table-tools__grid">
          {dialogButton('token', 'Create token')}
          {dialogButton('mill', 'Mill X')}
          {dialogButton('scry', 'Look / Scry X')}
          <button
            type="button"
            onClick={() => handlers.dispatch({ type: 'SHUFFLE_LIBRARY', playerId: me, seed: now() })}
          >
            Shuffle
          </button>
          <button type="button" onClick={() => handlers.dispatch({ type: 'UNTAP_ALL', playerId: me })}>
            Untap all
          </button>
          {dialogButton('die', 'Roll die')}
          <button
            type="button"
            onClick={() =>
              handlers.dispatch({ type: 'FLIP_COIN', playerId: me, result: random() < 0.5 ? 'heads' : 'tails' })
            }
          >
            Flip coin
          </button>
          <button type="button" onClick={() => handlers.dispatch({ type: 'CLEAR_ARROWS' })}>
            Clear arrows
          </button>
          <button
            type="button"
            title="Only reviewed effects are assisted. Targets, costs and replacement effects are manual."
            onClick={() => handlers.dispatch({ type: 'SET_ASSISTANCE', enabled: !state.assistanceEnabled })}
          >
            Assisted effects: {state.assistanceEnabled ? 'on' : 'off'}
          </button>
          {items.map((item) => (
            <button
              key={item.id}
              type="button"
              onClick={() => handlers.dispatch({ type: 'COUNTER_STACK_ITEM', playerId: me, itemId: item.id })}
            >
              Manually counter {item.label}
            </button>
          ))}
        </div>
      </details>
    </section>
  );
}
