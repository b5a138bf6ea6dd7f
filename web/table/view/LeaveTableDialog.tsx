import { X } from 'lucide-react';
import { useId } from 'react';
import { useDialogFocus } from '../../shared/useDialogFocus';

const LEAVE_TABLE_TEXT = 'This table is not saved. If you leave, the game ends here and cannot be opened again.';

interface Props {
  onStay(): void;
  onLeave(): void;
}

/** Asks before a table that is kept nowhere is left; staying (the first choice, and Escape) changes nothing. */
export function LeaveTableDialog({ onStay, onLeave }: Props) {
  const dialog = useDialogFocus<HTMLDivElement>(onStay);
  const id = useId();
  return (
    <div
      className="game-prompt-backdrop game-prompt-backdrop--blur"
      role="presentation"
      onClick={(event) => event.target === event.currentTarget && onStay()}
    >
      <div
        ref={dialog}
        className="game-prompt leave-prompt"
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        aria-describedby={`${id}-text`}
        tabIndex={-1}
      >
        <header className="game-prompt__head">
          <span className="game-prompt__kicker">Unsaved game</span>
          <h2 id={`${id}-title`}>Leave this game?</h2>
          <p id={`${id}-text`}>{LEAVE_TABLE_TEXT}</p>
        </header>
        <button
          type="button"
          className="game-prompt__close"
          aria-label="Close dialog"
          title="Close dialog"
          onClick={onStay}
        >
          <X aria-hidden="true" />
        </button>
        <footer className="game-prompt__foot">
          <button type="button" onClick={onLeave}>
            Leave table
          </button>
          <button type="button" className="game-prompt__main" data-autofocus onClick={onStay}>
            Stay
          </button>
        </footer>
      </div>
    </div>
  );
}
