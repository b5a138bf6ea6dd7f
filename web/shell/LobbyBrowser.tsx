import { DoorOpen } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import type { Lobby, UserProfile } from '../platform/records';
import { bracketOf, lobbyCodeInput } from './lobbyView';
import { listStateOf } from '../shared/listState';
import { useLoadEffect } from '../shared/useLoadEffect';
import { usePlatform } from '../ui/PlatformContext';
import type { Notify } from './Toast';
import { useLobbyEntry } from './useLobbyEntry';
import { PageHeading } from './views/Headings';
import { ListBody } from './views/ListBody';
import './lobbies.css';

export const BROWSER_POLL_MS = 2_000;

interface Props {
  user: UserProfile;
  notify: Notify;
  openLobby: (lobby: Lobby) => void;
  onCreate: () => void;
}

/** Public lobbies, refreshed every two seconds, and the join-by-code bar. */
export function LobbyBrowser({ user, notify, openLobby, onCreate }: Props) {
  const platform = usePlatform();
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  // A join says "Joining…" on its control while it is on its way, and holds the other joins.
  const { join: joinFound, joining } = useLobbyEntry(user, openLobby);
  // A failure leaves the last list shown.
  const lobbies = listStateOf(
    useLoadEffect(() => platform.listPublicLobbies(), [platform], { every: BROWSER_POLL_MS, showsError: true }),
  );

  const failed = (text: string) => notify(text, 'error');
  const joinByCode = (event: FormEvent) => {
    event.preventDefault();
    void joinFound('code', () => platform.findLobbyByCode(code), password, failed);
  };
  const join = (lobby: Lobby) => void joinFound(`lobby:${lobby.id}`, async () => lobby, '', failed);

  return (
    <div className="lobby-browser">
      <div className="page-heading-row">
        <PageHeading kicker="Multiplayer" title="Lobby browser" text="Public tables and direct private-code entry." />
        <button type="button" className="qm-button qm-button--primary" onClick={onCreate}>
          Create Lobby
        </button>
      </div>
      <form className="code-bar" onSubmit={joinByCode}>
        <input
          aria-label="Private lobby code"
          value={code}
          placeholder="Enter private lobby code"
          onChange={(e) => setCode(lobbyCodeInput(e.target.value))}
        />
        <input
          aria-label="Lobby password"
          type="password"
          value={password}
          placeholder="Password (optional)"
          onChange={(e) => setPassword(e.target.value)}
        />
        <button type="submit" className="qm-button" disabled={joining !== null}>
          {joining === 'code' ? 'Joining…' : 'Join by code'}
        </button>
      </form>
      <ListBody list={lobbies} empty="No public lobbies to show.">
        {(rows) => (
          <ul className="lobby-list" aria-label="Public lobbies">
            {rows.map((lobby) => (
              <li key={lobby.id} className="lobby-card">
                <span className="lobby-card__icon">
                  <DoorOpen size={30} aria-hidden="true" />
                </span>
                <span className="lobby-card__text">
                  <small className="lobby-card__status">{lobby.status === 'waiting' ? 'Open' : 'In game'}</small>
                  <strong className="lobby-card__name">{lobby.name}</strong>
                  <span className="lobby-card__description">{lobby.description}</span>
                  <span className="lobby-card__tags">
                    {(Array.isArray(lobby.tags) ? lobby.tags : []).map((tag) => (
                      <span key={tag} className="tag">
                        {tag}
                      </span>
                    ))}
                  </span>
                </span>
                <span className="lobby-card__side">
                  <span>
                    {lobby.format} · Bracket {bracketOf(lobby)}
                  </span>
                  <span>
                    {lobby.players?.length ?? 0} / {lobby.maxPlayers} players
                  </span>
                  <button type="button" className="qm-button" disabled={joining !== null} onClick={() => join(lobby)}>
                    {joining === `lobby:${lobby.id}` ? 'Joining…' : 'Join Lobby'}
                  </button>
                </span>
              </li>
            ))}
          </ul>
        )}
      </ListBody>
    </div>
  );
}
