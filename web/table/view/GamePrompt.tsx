import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { initialValue, validatePrompt, type GameDialog } from './prompt';
import { PromptBackdrop, PromptHead } from './PromptFrame';

interface Props {
  dialog: GameDialog;
  onConfirm(values: Record<string, string>): void;
  onClose(): void;
}

/** The table's one dialog: a few fields checked in their order before the values are handed on. */
export function GamePrompt({ dialog, onConfirm, onClose }: Props) {
  const [values, setValues] = useState<Record<string, string>>(() =>
    Object.fromEntries(dialog.fields.map((field) => [field.key, initialValue(field)])),
  );
  const [error, setError] = useState<string | null>(null);
  const form = useRef<HTMLFormElement>(null);
  const id = useId();

  useEffect(() => {
    // A text area takes the focus wherever it stands; otherwise the first field does.
    const target =
      form.current?.querySelector<HTMLElement>('textarea') ?? form.current?.querySelector<HTMLElement>('input, select');
    target?.focus();
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const problem = validatePrompt(dialog.fields, values);
    if (problem !== null) {
      setError(problem);
      return;
    }
    onConfirm(values);
  };
  const set = (key: string, value: string) => setValues((current) => ({ ...current, [key]: value }));

  return (
    <PromptBackdrop onClose={onClose}>
      <form
        ref={form}
        className="game-prompt"
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${id}-title`}
        onSubmit={submit}
        onKeyDown={(event) => event.key === 'Escape' && onClose()}
        noValidate
      >
        <PromptHead id={id} kicker="Game action" title={dialog.title} text={dialog.description} onClose={onClose} />
        <div className="game-prompt__fields">
          {dialog.fields.map((field) => {
            const fieldId = `${id}-${field.key}`;
            const common = {
              id: fieldId,
              value: values[field.key] ?? '',
              onChange: (e: { target: { value: string } }) => set(field.key, e.target.value),
            };
            return (
              <label key={field.key} className="game-prompt__field" htmlFor={fieldId}>
                <span>{field.label}</span>
                {field.options ? (
                  <select {...common}>
                    {field.options.map((option) => (
                      <option key={option.value} value={option.value}>
                        {option.label}
                      </option>
                    ))}
                  </select>
                ) : field.multiline ? (
                  <textarea {...common} rows={3} />
                ) : (
                  <input
                    {...common}
                    type="text"
                    inputMode={field.type === 'number' ? 'decimal' : undefined}
                    autoComplete="off"
                  />
                )}
              </label>
            );
          })}
        </div>
        {error !== null && (
          <p className="game-prompt__error" role="alert">
            {error}
          </p>
        )}
        <footer className="game-prompt__foot">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="game-prompt__main">
            Confirm
          </button>
        </footer>
      </form>
    </PromptBackdrop>
  );
}
