import { useId, useState, type FormEvent } from 'react';
import type { DraftPhase } from '../draft/types';

export interface DraftListRow {
  id: string;
  name: string;
  phase: DraftPhase | string;
}

interface Props {
  online: boolean;
  busy: boolean;
  drafts: DraftListRow[];
  /** Said beside the drafts when the latest refresh of the list failed; empty while they are current. */
  stale: string;
  onCreate: (name: string, size: number) => void;
  onJoin: (code: string) => void;
  onOpen: (draftId: string) => void;
}

const SIZES = [2, 3, 4, 5, 6, 7, 8];

/** Create a draft, join one by code, or reopen one of the user's drafts. */
export function CubeMenu({ online, busy, drafts, stale, onCreate, onJoin, onOpen }: Props) {
  const [name, setName] = useState('Vintage Cube Night');
  const [size, setSize] = useState(8);
  const [code, setCode] = useState('');
  const sizeId = useId();
  const create = (event: FormEvent) => {
    event.preventDefault();
    onCreate(name, size);
  };
  const join = (event: FormEvent) => {
    event.preventDefault();
    onJoin(code.trim().toUpperCase());
  };
  return (
    <div className="cube-menu">
      <form className="cube-panel" aria-labelledby="cube-create-title" onSubmit={create}>
        <h2 id="cube-create-title">Create a draft</h2>
        <label className="cube-field">
          <span>Lobby name</span>
          <input required maxLength={80} value={name} onChange={(event) => setName(event.target.value)} />
        </label>
        <div className="cube-field">
          <label htmlFor={sizeId}>Players</label>
          <select id={sizeId} value={size} onChange={(event) => setSize(Number(event.target.value))}>
            {SIZES.map((value) => (
              <option key={value} value={value}>
                {value}
              </option>
            ))}
          </select>
        </div>
        <button type="submit" className="qm-button cube-primary" disabled={busy}>
          Create Vintage Cube lobby
        </button>
      </form>
      <form className="cube-panel" aria-labelledby="cube-join-title" onSubmit={join}>
        <h2 id="cube-join-title">Join by code</h2>
        <label className="cube-field">
          <span>Lobby code</span>
          <input required value={code} onChange={(event) => setCode(event.target.value)} />
        </label>
        <button type="submit" className="qm-button" disabled={busy}>
          Join draft
        </button>
        <p className="cube-muted">
          {online
            ? 'Share the code with friends signed in to Quillmere.'
            : 'Local development: use dev players, or accounts in this browser. For friends, run the online backend.'}
        </p>
      </form>
      {drafts.length > 0 && (
        <section className="cube-panel" aria-labelledby="cube-list-title">
          <h2 id="cube-list-title">Your drafts</h2>
          <div className="cube-drafts">
            {drafts.map((draft) => (
              <button
                key={draft.id}
                type="button"
                className="qm-button cube-drafts__item"
                disabled={busy}
                onClick={() => onOpen(draft.id)}
              >
                <span>{draft.name}</span>
                <small>
                  {draft.phase} · {draft.id}
                </small>
              </button>
            ))}
          </div>
          {stale && (
            <p className="cube-muted" role="status">
              {stale}
            </p>
          )}
        </section>
      )}
    </div>
  );
}
