import { CLOSED_TABLE_TEXT } from './endGame';

/**
 * Replaces a table that the services or the local store reported closed; final for the view. The
 * closing text is the usual one unless `text` says why (empty: the usual one).
 */
export function ClosedScreen({ seats, text = '', onLeave }: { seats: 2 | 4; text?: string; onLeave(): void }) {
  return (
    <main className="forge-table forge-wait card-panel closed-table" aria-label="Closed tabletop">
      <p role="status">{text || CLOSED_TABLE_TEXT}</p>
      <button type="button" onClick={onLeave}>
        {seats === 2 ? 'Back to bracket' : 'Back to home'}
      </button>
    </main>
  );
}
