import { useId, useState, type FormEvent } from 'react';
import type { Lobby, UserProfile } from '../platform/records';
import { BracketField } from './BracketField';
import {
  changeCreateForm,
  DEFAULT_CREATE_FORM,
  isForgeMode,
  LOBBY_FORMATS,
  lobbySettingsOf,
  type CreateLobbyForm,
} from './createLobbyForm';
import { useLoadEffect } from '../shared/useLoadEffect';
import { usePlatform } from '../ui/PlatformContext';
import { useLobbyEntry } from './useLobbyEntry';
import { PageHeading } from './views/Headings';
import './lobbies.css';

export const FORGE_UNCHECKED_TEXT =
  'Could not check whether the server runs Forge, so this lobby will use the manual tabletop.';

interface Props {
  user: UserProfile;
  onCancel: () => void;
  onCreated: (lobby: Lobby) => void;
}

/** The form of a new lobby; the rules-engine row appears only where the services run Forge. */
export function CreateLobbyPage({ user, onCancel, onCreated }: Props) {
  const platform = usePlatform();
  const formId = useId();
  const [form, setForm] = useState<CreateLobbyForm>(DEFAULT_CREATE_FORM);
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState('');
  const { enter } = useLobbyEntry(user, onCreated);
  // Null while the server is asked; a failed question counts as no Forge, and the page says so.
  const health = useLoadEffect(() => platform.isForgeAvailable(), [platform], {
    fallback: false,
    showsError: true,
  });
  const forgeAvailable = health.loading ? null : health.value === true;

  const change = (patch: Partial<CreateLobbyForm>) => setForm((current) => changeCreateForm(current, patch));
  const forge = isForgeMode(form, forgeAvailable === true);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (creating || forgeAvailable === null) return;
    setCreating(true);
    setError('');
    // The room opens even when the user went to another page meanwhile; a failure told then
    // goes to the notice place.
    await enter(
      () => platform.createLobby(user, lobbySettingsOf(form, forgeAvailable)),
      setError,
      'Your lobby could not be created.',
    );
    setCreating(false);
  };
  const submitText = creating ? 'Creating…' : forgeAvailable === null ? 'Checking server…' : 'Create Lobby';

  return (
    <div className="create-lobby">
      <button type="button" className="text-button" onClick={onCancel}>
        ← Back to lobbies
      </button>
      <PageHeading
        kicker="New multiplayer room"
        title="Create a lobby"
        text="Choose which rules to use before players join."
      />
      <form className="panel create-lobby__form" onSubmit={submit}>
        <label className="form-field form-field--wide">
          Lobby name
          <input required value={form.name} onChange={(e) => change({ name: e.target.value })} />
        </label>
        <div className="form-field">
          <label htmlFor={`${formId}-format`}>Format</label>
          <select id={`${formId}-format`} value={form.format} onChange={(e) => change({ format: e.target.value })}>
            {LOBBY_FORMATS.map((format) => (
              <option key={format}>{format}</option>
            ))}
          </select>
        </div>
        <BracketField label="Commander bracket" value={form.bracket} onChange={(bracket) => change({ bracket })} />
        {health.error !== undefined && form.format === 'Commander' && (
          <p className="form-error form-field--wide" role="alert">
            {FORGE_UNCHECKED_TEXT}
          </p>
        )}
        {forgeAvailable === true && form.format === 'Commander' && (
          <div className="form-field form-field--wide">
            <label htmlFor={`${formId}-rules-engine`}>Rules engine</label>
            <select
              id={`${formId}-rules-engine`}
              value={form.engine}
              onChange={(e) => change({ engine: e.target.value === 'tabletop' ? 'tabletop' : 'forge' })}
            >
              <option value="forge">Forge · League eligible</option>
              <option value="tabletop">Manual tabletop · Unranked</option>
            </select>
            <small className="form-help">
              {forge
                ? 'Four seats, 40 life. Only qualifying games with four real players earn league points.'
                : 'Resolve effects manually. Confirmed results can still award account XP.'}
            </small>
          </div>
        )}
        <div className="form-field">
          <label htmlFor={`${formId}-privacy`}>Privacy</label>
          <select
            id={`${formId}-privacy`}
            value={form.privacy}
            onChange={(e) => change({ privacy: e.target.value === 'public' ? 'public' : 'private' })}
          >
            <option value="private">Private</option>
            <option value="public">Public</option>
          </select>
        </div>
        <div className="form-field">
          <label htmlFor={`${formId}-max-players`}>Max players</label>
          <select
            id={`${formId}-max-players`}
            value={forge ? 4 : form.maxPlayers}
            disabled={forge}
            onChange={(e) => change({ maxPlayers: Number(e.target.value) })}
          >
            {[2, 3, 4].map((count) => (
              <option key={count} value={count}>
                {count}
              </option>
            ))}
          </select>
        </div>
        <label className="form-field">
          Starting life
          <input
            type="number"
            min={1}
            value={forge ? 40 : form.startingLife}
            disabled={forge}
            onChange={(e) => change({ startingLife: Number(e.target.value) })}
          />
        </label>
        <label className="form-field">
          <span>
            Password <small>optional</small>
          </span>
          <input type="password" value={form.password} onChange={(e) => change({ password: e.target.value })} />
        </label>
        {!forge && (
          <label className="form-check">
            <input
              type="checkbox"
              checked={form.spectatorsAllowed}
              onChange={(e) => change({ spectatorsAllowed: e.target.checked })}
            />
            Spectators allowed
          </label>
        )}
        <div className="form-field form-field--wide">
          <label htmlFor={`${formId}-description`}>Description</label>
          <textarea
            id={`${formId}-description`}
            rows={3}
            value={form.description}
            onChange={(e) => change({ description: e.target.value })}
          />
        </div>
        {error !== '' && (
          <p className="form-error form-field--wide" role="alert">
            {error}
          </p>
        )}
        <div className="form-footer form-field--wide">
          <button type="button" className="qm-button" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="qm-button qm-button--primary" disabled={creating || forgeAvailable === null}>
            {submitText}
          </button>
        </div>
      </form>
    </div>
  );
}
