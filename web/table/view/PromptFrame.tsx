import { X } from 'lucide-react';
import type { ReactNode } from 'react';

/** The blurred backdrop of the table's dialogs; a click on it, beside the dialog, closes. */
export function PromptBackdrop({ onClose, children }: { onClose(): void; children: ReactNode }) {
  return (
    <div
      className="game-prompt-backdrop game-prompt-backdrop--blur"
      role="presentation"
      onClick={(event) => event.target === event.currentTarget && onClose()}
    >
      {children}
    </div>
  );
}

interface HeadProps {
  /** The dialog's id: the title is `${id}-title`, the text `${id}-text`. */
  id: string;
  kicker: string;
  title: string;
  text?: string;
  onClose(): void;
}

/** A table dialog's head (kicker, title and text) and its close button. */
export function PromptHead({ id, kicker, title, text, onClose }: HeadProps) {
  return (
    <>
      <header className="game-prompt__head">
        <span className="game-prompt__kicker">{kicker}</span>
        <h2 id={`${id}-title`}>{title}</h2>
        {text && <p id={`${id}-text`}>{text}</p>}
      </header>
      <button
        type="button"
        className="game-prompt__close"
        aria-label="Close dialog"
        title="Close dialog"
        onClick={onClose}
      >
        <X aria-hidden="true" />
      </button>
    </>
  );
}
