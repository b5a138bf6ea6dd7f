import type { ScreenWayBack } from '../../shared/ScreenBoundary';
import { TABLE_SEATS_TEXT } from '../setup';

/** The sentence shown in place of a game whose seats no table can hold. */
export const seatCountText = (seats: number) =>
  `This game cannot be played on the tabletop with ${seats} ${seats === 1 ? 'seat' : 'seats'}. ${TABLE_SEATS_TEXT}`;

/**
 * In place of a table whose seats no table can hold (too few or too many, or none of this client's
 * own): the reason in a sentence and the way back.
 */
export function SeatCountScreen({ text, back }: { text: string; back: ScreenWayBack }) {
  return (
    <main className="forge-table forge-wait card-panel closed-table" aria-label="Tabletop">
      <p role="alert">{text}</p>
      <button type="button" onClick={back.onBack}>
        {back.label}
      </button>
    </main>
  );
}
