import { AUTO_PASS_MODES, modeDisabled } from './autoPass';
import { useMatch } from './matchContext';

/** The three auto-pass modes, and the status line with "Stop auto-pass" while one is armed. */
export function AutoPassBox({ tableKey }: { tableKey: string }) {
  const match = useMatch();
  const { state, client } = match;
  const armed = state.arming?.tableKey === tableKey ? state.arming : null;
  const passState = {
    view: state.view.status === 'playing' ? state.view : null,
    localId: match.board.localId,
    tableKey,
    busy: state.busy,
    concessionOpen: state.concessionOpen,
    cardMenuOpen: state.cardMenu !== null,
    hold: state.hold === tableKey,
    arming: state.arming,
    lastAutoPass: state.lastAutoPass,
  };
  const detail = armed ? AUTO_PASS_MODES.find((m) => m.mode === armed.mode)!.detail : null;
  return (
    <section className="forge-section forge-autopass" aria-label="Auto-pass">
      <h3>Auto-pass</h3>
      <div className="forge-autopass__modes">
        {AUTO_PASS_MODES.map(({ mode, label, detail: text }) => (
          <button
            key={mode}
            type="button"
            className={`qm-button${armed?.mode === mode ? ' is-armed' : ''}`}
            title={text}
            aria-description={text}
            aria-pressed={armed?.mode === mode}
            disabled={modeDisabled(passState, mode)}
            onClick={() => client.pressMode(mode)}
          >
            {label}
          </button>
        ))}
      </div>
      {detail && (
        <div className="forge-autopass__status">
          <p role="status">{detail}</p>
          <button type="button" className="qm-button" onClick={() => client.stopAutoPass()}>
            Stop auto-pass <kbd>Esc</kbd>
          </button>
        </div>
      )}
    </section>
  );
}
