import { X } from 'lucide-react';
import { useId } from 'react';
import { useDialogFocus } from '../shared/useDialogFocus';

interface Props {
  /** The dialog's accessible name. */
  label: string;
  kicker: string;
  title: string;
  text: string;
  cancelLabel: string;
  confirmLabel: string;
  /** The failure of the confirmed action, told here while the dialog stays open. */
  error?: string;
  onCancel(): void;
  onConfirm(): void;
}

/**
 * The frame's confirmation over a backdrop: cancelling (its first choice, the close button, Escape
 * or the backdrop itself) leaves everything as it was; the confirming button is the danger one.
 */
export function ConfirmDialog({
  label,
  kicker,
  title,
  text,
  cancelLabel,
  confirmLabel,
  error,
  onCancel,
  onConfirm,
}: Props) {
  const dialog = useDialogFocus<HTMLDivElement>(onCancel);
  const id = useId();
  return (
    <div className="dialog-backdrop" onClick={(event) => event.target === event.currentTarget && onCancel()}>
      <div
        ref={dialog}
        className="dialog"
        role="dialog"
        aria-modal="true"
        aria-label={label}
        aria-describedby={`${id}-text`}
        tabIndex={-1}
      >
        <button type="button" className="icon-button dialog__close" aria-label="Close dialog" onClick={onCancel}>
          <X size={16} aria-hidden="true" />
        </button>
        <p className="page-heading__kicker">{kicker}</p>
        <h2 className="dialog__title">{title}</h2>
        <p id={`${id}-text`}>{text}</p>
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
        <div className="dialog__buttons">
          <button type="button" className="qm-button" data-autofocus onClick={onCancel}>
            {cancelLabel}
          </button>
          <button type="button" className="qm-button qm-button--danger" onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
