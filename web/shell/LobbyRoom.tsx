import { Check, Copy, Lock } from 'lucide-react';
import { useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { ArtworkPicker, FETCHING_CARDS_TEXT, lookupCards } from '../catalog';
import { TABLE_CLOSED_TEXT } from '../platform/errors';
import type { Deck, Lobby, LobbySettingsPatch, UserProfile } from '../platform/records';
import { DeckEditor, errorText } from './DeckEditor';
import { closedWorkNotice } from './deckEditing';
import { lobbyGame, seatSources } from './gameStart';
import { EmptySlot, LobbySeatCard } from './LobbySeatCard';
import { LobbyChat } from './LobbyChat';
import { LobbySettingsPanel } from './LobbySettingsPanel';
import {
  bracketOf,
  canStartLobby,
  deckIssueText,
  lobbySlots,
  neverStartsText,
  roomKicker,
  START_REQUIREMENT_TEXT,
  startButtonText,
} from './lobbyView';
import type { StartGame } from './shellPage';
import { LOBBY_NOT_ANSWERING_TEXT } from './useLobbyPolling';
import { useLeaveSignal, useStillShown } from '../shared/useStillShown';
import { usePlatform } from '../ui/PlatformContext';
import { FullscreenButton } from '../ui/FullscreenButton';
import { displayNameOf } from '../ui/userView';
import { NoticeOutlet, usePageNotify } from './appNotices';
import type { Notify } from './Toast';
import './lobbies.css';

interface Props {
  lobby: Lobby;
  user: UserProfile;
  decks: Deck[];
  /** The shell's notice, shown in the room's top bar. */
  notify: Notify;
  /** Runs one lobby request; its answer replaces the open lobby unless a newer one was applied. */
  send: (request: () => Promise<Lobby>) => Promise<Lobby | undefined>;
  refreshDecks: () => void;
  onLeave: () => void;
  /** True while the leave is on its way. */
  leaving: boolean;
  /** True while the lobby's reads have gone unanswered for a while. */
  notAnswering: boolean;
  onStartGame: StartGame;
}

/** The room of an open lobby: seats, deck choice, Ready, bots, settings, chat and the start. */
export function LobbyRoom({
  lobby,
  user,
  decks,
  notify: place,
  send,
  refreshDecks,
  onLeave,
  leaving,
  notAnswering,
  onStartGame,
}: Props) {
  // What the room tells once it has gone (left, closed or started) stays until read.
  const notify = usePageNotify(place);
  const formId = useId();
  const platform = usePlatform();
  const [showSettings, setShowSettings] = useState(false);
  const [starting, setStarting] = useState(false);
  const [editing, setEditing] = useState<Deck | null>(null);
  const [editorError, setEditorError] = useState('');
  const [artworkName, setArtworkName] = useState<string | null>(null);
  const [fetchingCards, setFetchingCards] = useState(false);
  const startRunning = useRef(false);
  const handedOver = useRef(false);
  // A start still looking up cards when the user leaves the room must not pull them into the game.
  const leftRoom = useLeaveSignal();
  const inRoom = useStillShown();
  // The lobby as last shown, for answers that arrive later: the in-lobby editor stands only while it waits.
  const lobbyNow = useRef(lobby);
  useLayoutEffect(() => {
    lobbyNow.current = lobby;
  });
  const editorStands = () => inRoom() && lobbyNow.current.status === 'waiting';

  const mySeat = lobby.players.find((seat) => seat.userId === user.id);
  const isHost = lobby.hostId === user.id;
  const startable = canStartLobby(lobby);
  const neverStarts = neverStartsText(lobby);
  const myDeckOfSeat = decks.find((deck) => deck.id === mySeat?.deckId);

  const act = (action: string, fields: Record<string, unknown> = {}) =>
    send(() => platform.lobbyAction(lobby.id, action, fields)).catch((error) => {
      notify(errorText(error), 'error');
      return undefined;
    });

  const handOver = async (started: Lobby) => {
    if (handedOver.current) return;
    handedOver.current = true;
    const lookup = (names: readonly string[]) =>
      lookupCards(
        names,
        () => {
          if (inRoom()) setFetchingCards(true);
        },
        leftRoom(),
      );
    try {
      const game = await lobbyGame(started, user.id, decks, platform.isOnline, lookup);
      if (!inRoom()) return;
      setFetchingCards(false);
      // A start whose seats hold none of mine is no game of mine.
      if (!game.players.some((seat) => seat.local)) return;
      onStartGame(
        game.players,
        game.startingLife,
        game.lobbyName,
        game.gameId,
        game.seed,
        game.engine,
        game.leagueEligible,
      );
    } catch (error) {
      if (!inRoom()) return;
      setFetchingCards(false);
      notify(errorText(error), 'error');
    }
  };

  // Every other member sees the start through the polling and hands the game over once.
  useEffect(() => {
    if (lobby.status === 'in-game' && !startRunning.current) void handOver(lobby);
  });

  const start = async () => {
    // A ref, not the state: a second press before the re-render must not send again.
    if (startRunning.current) return;
    // A deck beyond the limits is refused before the lobby is started for everyone.
    try {
      if (lobby.engine !== 'forge') seatSources(lobby, user.id, decks, platform.isOnline);
    } catch (error) {
      notify(errorText(error), 'error');
      return;
    }
    startRunning.current = true;
    setStarting(true);
    try {
      const started = await send(() => platform.lobbyAction(lobby.id, 'start', { hostId: user.id }));
      if (started) await handOver(started);
    } catch (error) {
      notify(errorText(error), 'error');
    } finally {
      startRunning.current = false;
      setStarting(false);
    }
  };

  const chooseDeck = (deckId: string) => {
    const deck = decks.find((d) => d.id === deckId);
    if (deck) void act('deck', { userId: user.id, deck });
  };
  const changeSettings = (patch: LobbySettingsPatch) => void act('settings', { hostId: user.id, patch });
  const invite = async () => {
    try {
      const { friends } = await platform.friendsOf(user.id);
      const friend = friends[0];
      if (!friend) return notify('Accept a friend request first, or use dev players', 'error');
      await platform.inviteToLobby(lobby.id, user.id, friend.id);
      notify(`Invite sent to ${displayNameOf(friend)}`);
    } catch (error) {
      notify(errorText(error), 'error');
    }
  };
  const copyCode = () => {
    // A failed copy is not reported; the toast is shown all the same.
    navigator.clipboard?.writeText(lobby.code).catch(() => undefined);
    notify('Lobby code copied');
  };

  const picker = artworkName !== null && <ArtworkPicker name={artworkName} onClose={() => setArtworkName(null)} />;

  if (editing && lobby.status === 'waiting') {
    return (
      <div className="lobby-room lobby-room--editor" aria-label="Edit deck in lobby" role="region">
        {mySeat?.deckIssue && (
          <p className="form-error" role="alert">
            {deckIssueText(mySeat.deckIssue, true)}
          </p>
        )}
        {editorError !== '' && (
          <p className="form-error" role="alert">
            {editorError}
          </p>
        )}
        <DeckEditor
          deck={editing}
          userId={user.id}
          backLabel="Back to lobby"
          onBack={() => setEditing(null)}
          onOpenArtwork={setArtworkName}
          onChanged={async (saved) => {
            refreshDecks();
            // A lobby that started (or ended) meanwhile is sent nothing: its seats stay as they started.
            if (!editorStands()) return;
            try {
              await send(() => platform.lobbyAction(lobby.id, 'deck', { userId: user.id, deck: saved }));
              if (!editorStands()) return;
              setEditing(null);
              setEditorError('');
              notify('Deck updated. Set Ready to try again.');
            } catch (error) {
              if (editorStands()) setEditorError(`Saved locally, but could not update the lobby. ${errorText(error)}`);
            }
          }}
          onDeleted={() => {
            refreshDecks();
            setEditing(null);
          }}
          onClosedUnsaved={(ended) => {
            // Told apart as the editor closes: by the start, or by the room's end, whose closed-table
            // notice this one takes the place of. The notice place carries it onto the table.
            const started = inRoom() && lobbyNow.current.status !== 'waiting';
            void ended.then((work) => {
              if (work.kind === 'saved') refreshDecks();
              const notice = closedWorkNotice(work, started);
              // A failure told after the editor is gone stays until the user has read it.
              if (notice)
                notify(started ? notice.text : `${TABLE_CLOSED_TEXT} ${notice.text}`, notice.tone, {
                  untilDismissed: notice.tone === 'error',
                });
            });
          }}
        />
        {picker}
        <NoticeOutlet />
      </div>
    );
  }

  return (
    <div className="lobby-room">
      <header className="lobby-room__topbar">
        <div className="lobby-room__start">
          <div className="lobby-room__brand">
            <img src="/quillmere-logo.svg" alt="" width={28} height={28} />
            <span>Quillmere</span>
          </div>
          {/* Beside the brand the top bar holds no control, and it stays in view while the room scrolls. */}
          <NoticeOutlet />
        </div>
        <div className="lobby-room__title">
          <p className="page-heading__kicker">{roomKicker(lobby)}</p>
          <h1>{lobby.name}</h1>
        </div>
        <div className="lobby-room__actions">
          <FullscreenButton />
          <button type="button" className="qm-button" disabled={leaving} onClick={onLeave}>
            {leaving ? 'Leaving…' : 'Leave Lobby'}
          </button>
        </div>
      </header>
      <div className="lobby-room__body">
        <main className="lobby-room__stage">
          {notAnswering && (
            <p className="inline-alert lobby-room__quiet" role="alert">
              {LOBBY_NOT_ANSWERING_TEXT}
            </p>
          )}
          <div className="lobby-summary">
            <span className="tag">
              <Lock size={12} aria-hidden="true" /> {lobby.privacy === 'public' ? 'Public' : 'Private'}
            </span>
            <span>{lobby.format}</span>
            <span>
              Bracket {bracketOf(lobby)} · {lobby.players.length} / {lobby.maxPlayers} players
            </span>
            <span className="lobby-summary__code">
              Lobby code <strong>{lobby.code}</strong>
              <button type="button" className="icon-button" aria-label="Copy lobby code" onClick={copyCode}>
                <Copy size={14} aria-hidden="true" />
              </button>
            </span>
          </div>
          <ul className="lobby-slots" aria-label="Player slots">
            {lobbySlots(lobby).map((seat, index) =>
              seat ? (
                <LobbySeatCard
                  key={seat.id}
                  seat={seat}
                  isHostSeat={seat.userId === lobby.hostId}
                  canKick={isHost && seat.userId !== user.id}
                  onKick={() => void act('kick', { hostId: user.id, playerId: seat.id })}
                />
              ) : (
                <EmptySlot
                  key={`empty-${index}`}
                  number={index + 1}
                  isHost={isHost}
                  onAddBot={() => void act('add-bot')}
                />
              ),
            )}
          </ul>
          <div className="panel lobby-controls">
            <div className="form-field">
              <label htmlFor={`${formId}-your-deck`}>Your deck</label>
              <select
                id={`${formId}-your-deck`}
                value={mySeat?.deckId ?? ''}
                onChange={(e) => chooseDeck(e.target.value)}
              >
                <option value="">Choose a deck…</option>
                {decks.map((deck) => (
                  <option key={deck.id} value={deck.id}>
                    {deck.name} — {deck.commander}
                  </option>
                ))}
              </select>
            </div>
            <button
              type="button"
              className={`qm-button${mySeat?.ready ? ' is-ready' : ''}`}
              onClick={() => void act('ready', { userId: user.id, ready: !mySeat?.ready })}
            >
              {mySeat?.ready ? (
                <>
                  <Check size={16} aria-hidden="true" /> Ready
                </>
              ) : (
                'Set Ready'
              )}
            </button>
            {mySeat?.deckIssue && (
              <div className="form-error lobby-controls__issue" role="alert">
                {deckIssueText(mySeat.deckIssue, myDeckOfSeat !== undefined)}
                {myDeckOfSeat && (
                  <button type="button" className="qm-button" onClick={() => setEditing(myDeckOfSeat)}>
                    Edit rejected deck
                  </button>
                )}
              </div>
            )}
            <button type="button" className="qm-button" onClick={invite}>
              Invite Friends
            </button>
            {isHost && (
              <button
                type="button"
                className="qm-button"
                aria-expanded={showSettings}
                onClick={() => setShowSettings((shown) => !shown)}
              >
                Lobby Settings
              </button>
            )}
            <button
              type="button"
              className="qm-button qm-button--primary"
              disabled={!isHost || !startable || starting}
              onClick={start}
            >
              {startButtonText(lobby, starting)}
            </button>
            {!(isHost && startable) && <p className="lobby-controls__note">{neverStarts ?? START_REQUIREMENT_TEXT}</p>}
            {fetchingCards && (
              <p className="lobby-controls__note" role="status">
                {FETCHING_CARDS_TEXT}
              </p>
            )}
          </div>
          {isHost && showSettings && <LobbySettingsPanel lobby={lobby} onChange={changeSettings} />}
        </main>
        <LobbyChat
          messages={lobby.messages}
          onSend={(text) => void act('message', { author: displayNameOf(user), text })}
        />
      </div>
      {picker}
    </div>
  );
}
