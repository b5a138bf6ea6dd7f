import { ArrowRight, Camera, DoorOpen, LogIn, Swords, Users } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { CardArtwork } from '../catalog';
import type { Lobby } from '../platform/records';
import { knownCount, knownItems, listStateOf, mapList, staleText } from '../shared/listState';
import { useLoadEffect } from '../shared/useLoadEffect';
import { forgeSeats } from './gameStart';
import { forgeTableRow, lobbyLine, onlineFriends, recentDecks, seatsLine } from './homeRows';
import type { ShellPageProps } from './shellPage';
import { usePlatform } from '../ui/PlatformContext';
import { displayNameOf } from '../ui/userView';
import { Avatar } from './views/Avatar';
import { SectionTitle } from './views/Headings';
import { ListBody } from './views/ListBody';
import { PersonList } from './views/PersonRow';
import { StandingsList } from './views/StandingsList';
import { useLobbyEntry } from './useLobbyEntry';
import './screens.css';

const LOBBY_POLL_MS = 4_000;
const TABLES_POLL_MS = 3_500;

/** The signed-in player's first page: their Forge tables, the way into games, and what friends and the league are doing. */
export function HomePage({ user, decks, revision, notify, openLobby, goTo, onStartGame }: ShellPageProps) {
  const platform = usePlatform();
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [reopening, setReopening] = useState<string | null>(null);
  const [tablesError, setTablesError] = useState('');
  // A join or reopen that answers after the user went to another page still opens its room.
  const entry = useLobbyEntry(user, openLobby);
  const { joining } = entry;

  // Public lobbies at once and on every tick, Forge tables a while after each answer or failure;
  // a failure leaves the last rows shown, and is said in their place while none are known.
  const listed = useLoadEffect(() => platform.listPublicLobbies(), [platform, revision], {
    every: LOBBY_POLL_MS,
    showsError: true,
  });
  const active = useLoadEffect(() => platform.listActiveGames(), [platform, revision], {
    after: TABLES_POLL_MS,
    showsError: true,
  });
  const standings = useLoadEffect(() => platform.fetchLeaderboard(), [platform, revision], { showsError: true });
  const social = useLoadEffect(() => platform.friendsOf(user.id), [platform, user.id, revision], {
    showsError: true,
  });
  const pending = useLoadEffect(() => platform.pendingInvites(user.id), [platform, user.id, revision], {
    showsError: true,
  });
  const lobbies = mapList(listStateOf(listed), (rows) => rows.slice(0, 3));
  const tables = listStateOf(active);
  const board = mapList(listStateOf(standings), (rows) => rows.slice(0, 5));
  const friends = mapList(listStateOf({ value: social.value?.friends, error: social.error }), onlineFriends);
  const invites = listStateOf(pending);
  const inviteCount = knownCount(invites);

  const joinFailed = (text: string) => notify(text, 'error');
  const quickJoin = (event: FormEvent) => {
    event.preventDefault();
    void entry.join('code', () => platform.findLobbyByCode(code), password, joinFailed);
  };
  // `key` tells apart the rows of one lobby (a public row and an invite to it).
  const joinListed = (key: string, lobby: Lobby) => void entry.join(key, async () => lobby, '', joinFailed);

  const reopen = async (lobby: Lobby) => {
    setReopening(lobby.id);
    setTablesError('');
    await entry.enter(
      () => platform.lobbyAction(lobby.id, 'recover'),
      setTablesError,
      'Your Forge table could not be reopened.',
    );
    setReopening(null);
  };
  // The same Forge start as a lobby room's: every seat in order, 40 life, seed 1.
  const resume = (lobby: Lobby) =>
    onStartGame(
      forgeSeats(lobby, user.id),
      40,
      String(lobby.name ?? ''),
      lobby.id,
      1,
      'forge',
      lobby.leagueEligible === true,
    );

  const tableRows = knownItems(tables);

  return (
    <div className="home-page">
      {(tableRows.length > 0 || tables.status === 'failed' || tablesError !== '') && (
        <section className="qm-panel forge-tables" aria-label="Your Forge tables">
          <SectionTitle title="Your Forge tables" note="Commander" />
          {tables.status === 'failed' && (
            <p className="inline-alert" role="alert">
              {tables.error.message || 'Your Forge tables could not be loaded.'}
            </p>
          )}
          {tablesError !== '' && (
            <p className="inline-alert" role="alert">
              {tablesError}
            </p>
          )}
          <ul className="forge-tables__list">
            {tableRows.map((table) => {
              const row = forgeTableRow(table, user.id, reopening === table.id);
              const act = {
                reopen: () => void reopen(table),
                rejoin: () => openLobby(table),
                resume: () => resume(table),
                wait: () => undefined,
              }[row.action];
              return (
                <li key={table.id} className="forge-tables__row">
                  <Swords size={18} aria-hidden="true" />
                  <span className="forge-tables__text">
                    <strong>{table.name}</strong>
                    <span>{row.subtitle}</span>
                  </span>
                  {row.action === 'wait' ? (
                    <span className="forge-tables__waiting">{row.label}</span>
                  ) : (
                    <button
                      type="button"
                      className="qm-button qm-button--small"
                      disabled={reopening !== null}
                      onClick={act}
                    >
                      {row.label}: {table.name}
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
          {staleText(tables) !== '' && (
            <p className="list-stale" role="status">
              {staleText(tables)}
            </p>
          )}
        </section>
      )}

      <section className="picture-area home-hero" aria-labelledby="home-hero-title">
        <p className="home-hero__kicker">The Morvane Table</p>
        <h1 id="home-hero-title" className="home-hero__title">
          Bring the pod
          <br />
          <span> together.</span>
        </h1>
        <p className="home-hero__text">
          Welcome, {displayNameOf(user)}. Set up a Commander table or draft a new deck in Vintage Cube.
        </p>
        <div className="home-hero__actions">
          <button type="button" className="qm-button qm-button--gold" onClick={() => goTo('create')}>
            Create Lobby
          </button>
          <button type="button" className="qm-button qm-button--ghost" onClick={() => goTo('lobbies')}>
            Join Lobby
          </button>
        </div>
        <p className="home-hero__caption">
          <Camera size={14} aria-hidden="true" /> Quillmere / Dav Ivavudarudu
        </p>
      </section>

      <nav className="home-formats" aria-label="Game formats">
        <button type="button" className="home-format" onClick={() => goTo('lobbies')}>
          <span className="home-format__kicker">Multiplayer · 40 life</span>
          <strong className="home-format__title">Commander</strong>
          <span className="home-format__text">Bring a deck and find your pod.</span>
        </button>
        <button type="button" className="home-format" onClick={() => goTo('cube')}>
          <span className="home-format__kicker">Draft · 1v1</span>
          <strong className="home-format__title">Vintage Cube</strong>
          <span className="home-format__text">Pick your pack. Build. Duel.</span>
        </button>
      </nav>

      <form className="qm-panel quick-join" onSubmit={quickJoin} aria-label="Quick join">
        <div className="quick-join__text">
          <h2>Have a private lobby code?</h2>
          <p>Jump directly into your friend's room.</p>
        </div>
        <input
          aria-label="Private lobby code"
          placeholder="Lobby code"
          value={code}
          maxLength={6}
          required
          autoComplete="off"
          onChange={(event) => setCode(event.target.value.toUpperCase().slice(0, 6))}
        />
        <input
          type="password"
          aria-label="Lobby password (optional)"
          placeholder="Password (optional)"
          value={password}
          autoComplete="off"
          onChange={(event) => setPassword(event.target.value)}
        />
        <button type="submit" className="qm-button qm-button--gold" disabled={joining !== null}>
          {joining === 'code' ? 'Joining…' : 'Join'} <LogIn size={16} aria-hidden="true" />
        </button>
      </form>

      <div className="home-grid">
        <section className="qm-panel home-grid__tables" aria-label="Public lobbies">
          <SectionTitle title="Public lobbies" link={{ text: 'Browse all', onClick: () => goTo('lobbies') }} />
          <ListBody list={lobbies} empty="No public lobbies to show.">
            {(rows) => (
              <ul className="home-list">
                {rows.map((lobby) => (
                  <li key={lobby.id}>
                    <button
                      type="button"
                      className="home-row"
                      disabled={joining !== null}
                      onClick={() => joinListed(`lobby:${lobby.id}`, lobby)}
                    >
                      <DoorOpen size={18} aria-hidden="true" />
                      <span className="home-row__text">
                        <strong>{lobby.name}</strong>
                        <span>{lobbyLine(lobby)}</span>
                      </span>
                      <span className="home-row__seats">
                        {joining === `lobby:${lobby.id}` ? 'Joining…' : seatsLine(lobby)}
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </ListBody>
        </section>
        <section className="qm-panel home-grid__friends" aria-label="Friends online">
          <SectionTitle title="Friends online" link={{ text: 'View all', onClick: () => goTo('friends') }} />
          <ListBody list={friends} empty="Online friends will appear here.">
            {(rows) => <PersonList people={rows} />}
          </ListBody>
        </section>
        <section className="qm-panel home-grid__decks" aria-label="Recent decks">
          <SectionTitle title="Recent decks" link={{ text: 'Deck library', onClick: () => goTo('decks') }} />
          <ListBody list={mapList(decks, recentDecks)} empty="Import a deck to see it here.">
            {(rows) => (
              <ul className="home-list">
                {rows.map((deck) => (
                  <li key={deck.id} className="home-deck">
                    <span className="home-deck__art">
                      <CardArtwork name={deck.commander} compact />
                    </span>
                    <span className="home-row__text">
                      <strong>{deck.name}</strong>
                      <span>{deck.commander}</span>
                    </span>
                  </li>
                ))}
              </ul>
            )}
          </ListBody>
        </section>
        <section className="qm-panel home-grid__invites" aria-label="Invites">
          <SectionTitle title="Invites" note={inviteCount === undefined ? undefined : `${inviteCount} pending`} />
          <ListBody list={invites} empty="Lobby invites will appear here.">
            {(rows) => (
              <ul className="home-list">
                {rows.map(({ invite, lobby, from }) => (
                  <li key={invite.id}>
                    <button
                      type="button"
                      className="home-row"
                      disabled={joining !== null}
                      onClick={() => joinListed(`invite:${invite.id}`, lobby)}
                    >
                      <Avatar user={from} size="sm" />
                      <span className="home-row__text">
                        <strong>{displayNameOf(from)} invited you</strong>
                        <span>
                          {lobby.name} · {lobby.format}
                        </span>
                      </span>
                      {joining === `invite:${invite.id}` ? (
                        <span className="home-row__seats">Joining…</span>
                      ) : (
                        <Users size={16} aria-hidden="true" />
                      )}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </ListBody>
        </section>
        <section className="qm-panel home-grid__league" aria-label="Commander league">
          <SectionTitle title="Commander league" note="Forge results" />
          <p className="home-league__text">Earn league points in eligible Forge Commander matches.</p>
          <StandingsList board={board} ownId={user.id} />
          <button type="button" className="qm-button home-league__open" onClick={() => goTo('league')}>
            Open standings <ArrowRight size={16} aria-hidden="true" />
          </button>
        </section>
      </div>
    </div>
  );
}
