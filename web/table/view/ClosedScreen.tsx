import { CLOSED_TABLE_TEXT } from './endGame';

/** Replaces a table that the services or the local store reported closed; final for the view. */
export function ClosedScreen({ seats, onLeave }: { seats: 2 | 4; onLeave(): void }) {
  return (
    <main className="forge-table forge-wait card-panel closed-table" aria-label="Closed tabletop">
      <p role="status">{CLOSED_TABLE_TEXT}</p>
      <button type="button" onClick={onLeave}>
        {seats === 2 ? 'Back to bracket' : 'Back to home'}
      </button>
    </main>
  );
}
