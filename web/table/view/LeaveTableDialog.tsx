import { useId } from 'react';
import { useDialogFocus } from '../../shared/useDialogFocus';
import { PromptBackdrop, PromptHead } from './PromptFrame';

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
    <PromptBackdrop onClose={onStay}>
      <div
        ref={dialog}
        className="game-prompt leave-prompt"
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        aria-describedby={`${id}-text`}
        tabIndex={-1}
      >
        <PromptHead id={id} kicker="Unsaved game" title="Leave this game?" text={LEAVE_TABLE_TEXT} onClose={onStay} />
        <footer className="game-prompt__foot">
          <button type="button" onClick={onLeave}>
            Leave table
          </button>
          <button type="button" className="game-prompt__main" data-autofocus onClick={onStay}>
            Stay
          </button>
        </footer>
      </div>
    </PromptBackdrop>
  );
}
