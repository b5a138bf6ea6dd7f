import { useEffect, useRef, useState } from 'react';
import { decisionPanel, filterEligible, readAmount } from './choices';
import { useMatch } from './matchContext';

/** The instruction, selection, forms and buttons of a local decision other than priority. */
export function DecisionPanel() {
  const match = useMatch();
  const panel = decisionPanel(match.board);
  const prompt = match.board.view.prompt ?? '';
  const root = useRef<HTMLElement>(null);
  const busy = match.state.busy;
  const posting = match.state.posting;

  // A new decision takes the focus when it is out of sight or nothing has it.
  useEffect(() => {
    if (!panel || posting) return;
    const target = document.querySelector<HTMLElement>('.forge-stack__target') ?? root.current;
    if (!target) return;
    const box = target.getBoundingClientRect();
    const outside = box.top < 0 || box.bottom > window.innerHeight;
    if (outside || document.activeElement === document.body || document.activeElement === null) {
      if (target === root.current) target.focus({ preventScroll: true });
      else target.focus({ preventScroll: true });
      target.scrollIntoView?.({ block: 'nearest' });
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [prompt, !!panel]);

  if (!panel) return null;
  return (
    <section className="forge-section forge-decision" aria-label="Decision" tabIndex={-1} ref={root}>
      <p className="forge-decision__instruction">{panel.instruction}</p>
      {panel.selection.length > 0 && (
        <div className="forge-decision__selection">
          <h4>Current selection</h4>
          <ul className="forge-lines">
            {panel.selection.map((line, i) => (
              <li key={i}>{line}</li>
            ))}
          </ul>
        </div>
      )}
      {panel.hint && <p className="forge-hint">{panel.hint}</p>}
      {panel.amountMax !== null && <AmountForm key={prompt} max={panel.amountMax} />}
      {panel.eligible.length > 0 && <EligibleList items={panel.eligible} />}
      {panel.board && (
        <details className="forge-decision__board">
          <summary>
            {panel.board.title} ({panel.board.choices.length})
          </summary>
          <div className="forge-decision__buttons">
            {panel.board.choices.map((c) => (
              <button
                key={c.choice}
                type="button"
                className="qm-button"
                disabled={busy}
                onClick={() => match.client.choose(c.choice)}
              >
                {c.label}
              </button>
            ))}
          </div>
        </details>
      )}
      {panel.buttons.length > 0 && (
        <div className="forge-decision__buttons">
          {panel.buttons.map((b) => (
            <button
              key={b.choice}
              type="button"
              className={`qm-button${b.primary ? ' qm-button--primary' : ''}`}
              disabled={busy}
              onClick={() => match.client.choose(b.choice)}
            >
              {b.label}
            </button>
          ))}
        </div>
      )}
    </section>
  );
}

function AmountForm({ max }: { max: number }) {
  const match = useMatch();
  const [value, setValue] = useState('1');
  const [error, setError] = useState('');
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <form
      className="forge-amount"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        const read = readAmount(value, max);
        if ('error' in read) {
          setError(read.error);
          field.current?.focus();
        } else {
          setError('');
          match.client.choose(read.choice);
        }
      }}
    >
      <label>
        Amount (1–{max})
        <input
          ref={field}
          type="number"
          min={1}
          max={max}
          step={1}
          value={value}
          onChange={(e) => setValue(e.target.value)}
          aria-invalid={error !== ''}
          aria-describedby={error ? 'forge-amount-error' : undefined}
        />
      </label>
      <button type="submit" className="qm-button qm-button--primary" disabled={match.state.busy}>
        Assign
      </button>
      {error && (
        <p id="forge-amount-error" className="forge-field-error" role="alert">
          {error}
        </p>
      )}
    </form>
  );
}

function EligibleList({ items }: { items: Array<{ choice: string; label: string; inspect: string }> }) {
  const match = useMatch();
  const [filter, setFilter] = useState('');
  const shown = items.length > 10 ? filterEligible(items, filter) : items;
  return (
    <div className="forge-eligible">
      {items.length > 10 && (
        <label className="forge-eligible__filter">
          Filter cards
          <input
            type="search"
            placeholder="Filter cards by name…"
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
          />
        </label>
      )}
      {shown.length === 0 ? (
        <p className="forge-muted">No cards match.</p>
      ) : (
        <div className="forge-decision__buttons">
          {shown.map((item) => (
            <button
              key={item.choice}
              type="button"
              className="qm-button"
              disabled={match.state.busy}
              onMouseEnter={() => match.inspect(item.inspect)}
              onFocus={() => match.inspect(item.inspect)}
              onClick={() => match.client.choose(item.choice)}
            >
              {item.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
