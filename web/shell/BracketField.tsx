import { useId } from 'react';
import { BRACKETS } from './createLobbyForm';

interface Props {
  label: string;
  value: number;
  onChange: (bracket: number) => void;
}

/** The Commander bracket choice of a lobby, on the create page and in the host's settings. */
export function BracketField({ label, value, onChange }: Props) {
  const id = useId();
  return (
    <div className="form-field">
      <label htmlFor={id}>{label}</label>
      <select id={id} value={value} onChange={(e) => onChange(Number(e.target.value))}>
        {BRACKETS.map((bracket) => (
          <option key={bracket.value} value={bracket.value}>
            {bracket.label}
          </option>
        ))}
      </select>
    </div>
  );
}
