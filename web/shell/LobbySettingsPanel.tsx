import { useEffect, useId, useRef, useState } from 'react';
import type { Lobby, LobbyPrivacy, LobbySettingsPatch } from '../platform/records';
import { BracketField } from './BracketField';
import { bracketOf } from './lobbyView';

/** How long the name field waits after the last keystroke before it sends. */
export const NAME_PAUSE_MS = 500;

interface Props {
  lobby: Lobby;
  onChange: (patch: LobbySettingsPatch) => void;
}

/**
 * The host's settings. The name is sent when typing pauses or the field loses focus, not per
 * keystroke; while it is being typed the field shows the typed text, not the polled one.
 */
export function LobbySettingsPanel({ lobby, onChange }: Props) {
  const formId = useId();
  const [name, setName] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const sent = useRef(lobby.name);
  useEffect(() => () => clearTimeout(timer.current), []);

  const sendName = (text: string) => {
    clearTimeout(timer.current);
    if (text !== sent.current) {
      sent.current = text;
      onChange({ name: text });
    }
  };

  return (
    <section className="panel lobby-settings" aria-label="Lobby settings">
      <label className="form-field">
        Lobby name
        <input
          value={name ?? lobby.name}
          onChange={(event) => {
            const text = event.target.value;
            setName(text);
            clearTimeout(timer.current);
            timer.current = setTimeout(() => sendName(text), NAME_PAUSE_MS);
          }}
          onBlur={() => {
            if (name !== null) sendName(name);
            setName(null);
          }}
        />
      </label>
      <label className="form-field">
        Starting life
        <input
          type="number"
          min={1}
          value={lobby.startingLife}
          onChange={(e) => onChange({ startingLife: Number(e.target.value) })}
        />
      </label>
      <BracketField label="Bracket" value={bracketOf(lobby)} onChange={(bracket) => onChange({ bracket })} />
      <div className="form-field">
        <label htmlFor={`${formId}-privacy`}>Privacy</label>
        <select
          id={`${formId}-privacy`}
          value={lobby.privacy}
          onChange={(e) => onChange({ privacy: e.target.value as LobbyPrivacy })}
        >
          <option value="private">Private</option>
          <option value="public">Public</option>
        </select>
      </div>
    </section>
  );
}
