import { ChevronRight } from 'lucide-react';
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { TABLE_CLOSED_TEXT } from '../platform/errors';
import { readLobby } from '../platform/readers';
import type { Lobby, UserProfile } from '../platform/records';
import { answerOrder } from './answerOrder';
import { CreateLobbyPage } from './CreateLobbyPage';
import { errorText } from './DeckEditor';
import { DecksPage } from './DecksPage';
import { FriendsPage } from './FriendsPage';
import { FullscreenButton } from '../ui/FullscreenButton';
import { HomePage } from './HomePage';
import { leaveThrough, LeaveGuardContext, type LeaveGuard } from './leaveGuard';
import { LeaguePage } from './LeaguePage';
import { LobbyBrowser } from './LobbyBrowser';
import { LobbyRoom } from './LobbyRoom';
import { NAVIGATION, PAGE_TITLES, isEntryCurrent, type PageId } from './pages';
import { PagePlaceholder } from './PagePlaceholder';
import { CubePage, type CubeForgeDuel } from '../cube/CubePage';
import { ForgeTable } from '../forge';
import { ScreenBoundary } from '../shared/ScreenBoundary';
import { knownItems, listStateOf } from '../shared/listState';
import { useLoadEffect } from '../shared/useLoadEffect';
import { usePlatform, useShellStorage } from '../ui/PlatformContext';
import { ProfilePage } from './ProfilePage';
import { NoticeOutlet, useNotify, usePageNotify } from './appNotices';
import type { ShellPageProps, StartGame } from './shellPage';
import { useSignInWork } from './signInWork';
import { isSeatedIn, stillSeatedText } from './useLobbyEntry';
import { useStillShown } from '../shared/useStillShown';
import { useLobbyPolling } from './useLobbyPolling';
import { usePlatformNotices } from './usePlatformNotices';
import { accentOf, accountLine, displayNameOf } from '../ui/userView';
import { Avatar } from './views/Avatar';
import { Badge } from './views/Badge';

const BACK_HOME = 'Back to home';
/** Told when a read of the open lobby no longer seats the user: the host removed them. */
export const REMOVED_FROM_LOBBY_TEXT = 'You were removed from the lobby.';

interface Props {
  user: UserProfile;
  onSignOut: () => void;
  onUserUpdated: (user: UserProfile) => void;
  onStartGame: StartGame;
}

/** The signed-in frame: sidebar, top bar, the current page and the toast. */
export function PlatformShell({ user, onSignOut, onUserUpdated, onStartGame }: Props) {
  const platform = usePlatform();
  const userId = user.id;
  const [page, setPage] = useState<PageId>('home');
  // A page with work that leaving would lose (the deck editor's unsaved changes) asks first.
  const leaveGuard = useRef<LeaveGuard | null>(null);
  const goTo = useCallback(
    (next: PageId) => {
      if (next !== page) leaveThrough(leaveGuard, () => setPage(next));
    },
    [page],
  );
  const [openLobby, setOpenLobby] = useState<Lobby | null>(null);
  const [revision, setRevision] = useState(0);
  const notify = useNotify();
  usePlatformNotices(notify);
  const refresh = useCallback(() => setRevision((value) => value + 1), []);

  // A failure leaves the last decks shown; the pages that list them show a failure with none known.
  const decks = listStateOf(
    useLoadEffect(() => platform.decksOf(user.id), [platform, user.id, revision], { what: 'the decks' }),
  );

  // The home page is built afresh whenever the signed-in user changes.
  const userGeneration = useRef({ user, generation: 0 });
  if (userGeneration.current.user !== user)
    userGeneration.current = { user, generation: userGeneration.current.generation + 1 };

  // Answers to the open lobby's requests are numbered; one older than the last applied is dropped.
  const lobbyAnswers = useRef(answerOrder());
  // The room shown now: a poll's answer for another lobby must not replace it.
  const openLobbyId = useRef<string | null>(null);
  // Set once "Leave Lobby" is pressed in the open room: a start that arrives after it opens nothing.
  const leavingLobby = useRef(false);
  const [leaving, setLeaving] = useState(false);
  const heldStart = useRef<Parameters<StartGame> | null>(null);
  const showLobby = useCallback((lobby: Lobby) => {
    lobbyAnswers.current = answerOrder();
    openLobbyId.current = lobby.id;
    leavingLobby.current = false;
    heldStart.current = null;
    setLeaving(false);
    setOpenLobby(lobby);
  }, []);
  const closeLobby = useCallback(() => {
    lobbyAnswers.current = answerOrder();
    openLobbyId.current = null;
    leavingLobby.current = false;
    heldStart.current = null;
    setLeaving(false);
    setOpenLobby(null);
    setPage('home');
    refresh();
  }, [refresh]);
  const sendLobby = useCallback(
    async (request: () => Promise<Lobby>) => {
      const order = lobbyAnswers.current;
      const ticket = order.next();
      const answer = readLobby(await request());
      if (!answer) return undefined;
      // A poll that began just before the room closed (left, or gone) must not open it again.
      if (answer.id !== openLobbyId.current) return answer;
      if (order !== lobbyAnswers.current || !order.apply(ticket)) return answer;
      if (isSeatedIn(answer, userId)) setOpenLobby(answer);
      // Without a seat the room shows nothing that is still the user's: the host removed them (a
      // start that came with it opens no table). A leave on its way explains itself when it answers.
      else if (!leavingLobby.current) {
        closeLobby();
        notify(REMOVED_FROM_LOBBY_TEXT, 'error');
      }
      return answer;
    },
    [userId, closeLobby, notify],
  );
  const lobbyClosed = useCallback(() => {
    // The user on their way out is where they asked to be; the closed table is no news to them.
    const left = leavingLobby.current;
    closeLobby();
    if (!left) notify(TABLE_CLOSED_TEXT, 'error');
  }, [closeLobby, notify]);
  const lobbyQuiet = useLobbyPolling(openLobby?.id, sendLobby, lobbyClosed);

  // A page's way into a room (a join, Create lobby, a reopen), also when it answers after the user
  // went to another page: the room opens while this sign-in is still in the shell. A room of another
  // lobby opened since stays; after Logout was pressed, or once a game replaced the shell, no room
  // opens. Then the notice place names the lobby the user holds a seat in.
  const stillOnScreen = useStillShown();
  const { leaving: loggingOut, track } = useSignInWork();
  const enterLobby = useCallback(
    (lobby: Lobby) => {
      const open = openLobbyId.current;
      if (!stillOnScreen() || loggingOut()) notify(stillSeatedText(lobby), 'error', { untilDismissed: true });
      else if (open === null) showLobby(lobby);
      else if (open !== lobby.id) notify(stillSeatedText(lobby, 'also'), 'error', { untilDismissed: true });
    },
    [stillOnScreen, loggingOut, notify, showLobby],
  );

  // A new page (or the lobby room, or the way back from it) opens at its top, not where the last
  // one was scrolled to; a polled answer for the same lobby is no new page.
  const shown = openLobby ? `lobby:${openLobby.id}` : page;
  useLayoutEffect(() => {
    (document.scrollingElement ?? document.documentElement).scrollTop = 0;
  }, [shown]);
  // Logout waits for the leave too: a leave that fails after it was pressed leaves the user seated,
  // and the notice says where.
  const leaveLobby = () => {
    // One leave at a time: a second press while the first is on its way sends nothing.
    if (!openLobby || leavingLobby.current) return;
    const lobby = openLobby;
    leavingLobby.current = true;
    setLeaving(true);
    void track(async () => {
      try {
        await platform.leaveLobby(lobby.id, user.id);
        if (openLobbyId.current === lobby.id) closeLobby();
      } catch (error) {
        // A room that closed meanwhile (the lobby ended) has gone where the leave would have gone.
        if (openLobbyId.current !== lobby.id) return;
        if (!stillOnScreen() || loggingOut()) return notify(stillSeatedText(lobby), 'error', { untilDismissed: true });
        // Still seated: the room stays as it was, polling, and follows a start that came meanwhile.
        leavingLobby.current = false;
        setLeaving(false);
        notify(errorText(error), 'error');
        const held = heldStart.current;
        heldStart.current = null;
        if (held) onStartGame(...held);
      }
    });
  };
  const startFromRoom = useCallback<StartGame>(
    (...game) => {
      if (leavingLobby.current) heldStart.current = game;
      else onStartGame(...game);
    },
    [onStartGame],
  );

  const pageProps: ShellPageProps = {
    user,
    decks,
    revision,
    notify,
    refresh,
    openLobby: enterLobby,
    goTo,
    onStartGame,
    onUserUpdated,
    onSignOut,
  };
  const style = { '--qm-green': accentOf(user) } as CSSProperties;
  const account = accountLine(user);

  if (openLobby) {
    // The lobby room takes the whole frame, sidebar and top bar included.
    return (
      <div className="lobby-room-frame" style={style}>
        <ScreenBoundary
          key={openLobby.id}
          screen="lobby"
          title="Lobby"
          frame="window"
          back={{ label: BACK_HOME, onBack: closeLobby }}
        >
          <LobbyRoom
            lobby={openLobby}
            user={user}
            decks={knownItems(decks)}
            notify={notify}
            send={sendLobby}
            refreshDecks={refresh}
            onLeave={leaveLobby}
            leaving={leaving}
            notAnswering={lobbyQuiet}
            onStartGame={startFromRoom}
          />
        </ScreenBoundary>
      </div>
    );
  }

  return (
    <div className="morvane-shell" style={style}>
      <aside className="morvane-shell__sidebar">
        <div className="morvane-shell__brand">
          <img src="/quillmere-logo.svg" alt="" width={32} height={32} />
          <span className="morvane-shell__brand-name">Quillmere</span>
        </div>
        <nav className="morvane-shell__nav" aria-label="Quillmere navigation">
          {NAVIGATION.map(({ page: entry, label, icon: Icon }) => {
            const current = isEntryCurrent(entry, page);
            return (
              <button
                key={entry}
                type="button"
                className={`morvane-shell__nav-item${current ? ' is-active' : ''}`}
                aria-current={current ? 'page' : undefined}
                aria-label={label}
                title={label}
                onClick={() => goTo(entry)}
              >
                <Icon size={19} aria-hidden="true" />
                <span className="morvane-shell__nav-label">{label}</span>
              </button>
            );
          })}
        </nav>
        {/* The whole card opens the profile: an empty button covers it, so its name stays
            "Open your profile" while the avatar and text under it stay plain content. */}
        <div className="morvane-shell__account">
          <Avatar user={user} size="sm" />
          <span className="morvane-shell__account-text">
            <span className="morvane-shell__account-name">
              {displayNameOf(user)} <Badge user={user} />
            </span>
            {/* The line may break after the dot, never inside the handle or the level. */}
            <span className="morvane-shell__account-line">
              <span className="morvane-shell__account-handle">{account.handle}</span> ·{' '}
              <span className="morvane-shell__account-level">{account.level}</span>
            </span>
          </span>
          <button
            type="button"
            className="morvane-shell__account-button"
            aria-label="Open your profile"
            title="Open your profile"
            onClick={() => goTo('profile')}
          />
        </div>
      </aside>
      <div className="morvane-shell__main">
        <header className="morvane-shell__topbar">
          <div className="morvane-shell__crumbs">
            <img src="/quillmere-logo.svg" alt="" width={20} height={20} />
            <span>Quillmere</span>
            <ChevronRight size={16} aria-hidden="true" />
            <span className="morvane-shell__title">{PAGE_TITLES[page]}</span>
          </div>
          {/* Notices stand in the top bar, which stays in view, where they cover no control. */}
          <NoticeOutlet />
          <div className="morvane-shell__tools">
            <span className="morvane-shell__mode">{platform.isOnline ? 'Online play' : 'Local play'}</span>
            <FullscreenButton />
          </div>
        </header>
        <main className="morvane-shell__page">
          {/* Keyed on the page, so moving to another page clears a fault. */}
          <LeaveGuardContext.Provider value={leaveGuard}>
            <ScreenBoundary
              key={page === 'home' ? `home-${userGeneration.current.generation}` : page}
              screen={page}
              title={PAGE_TITLES[page]}
              back={page === 'home' ? undefined : { label: BACK_HOME, onBack: () => setPage('home') }}
            >
              <ShellPage page={page} {...pageProps} />
            </ScreenBoundary>
          </LeaveGuardContext.Provider>
        </main>
      </div>
    </div>
  );
}

/** A Forge match of a cube bracket: the Forge client in its cube mode, whose way back is the bracket. */
function cubeForgeDuel(duel: CubeForgeDuel) {
  return (
    <ForgeTable
      gameId={duel.gameId}
      seats={duel.seats}
      lobbyName={duel.title}
      mode="cube"
      leagueEligible={false}
      onBack={duel.onBack}
      notice={duel.notice}
    />
  );
}

/** The current page. Pages whose screens are not built yet show a placeholder. */
function ShellPage(props: ShellPageProps & { page: PageId }) {
  const { page, user, decks, refresh, openLobby, goTo } = props;
  // Mounted with its page: what the page tells after it has gone is marked as such.
  const notify = usePageNotify(props.notify);
  const platform = usePlatform();
  const storage = useShellStorage();
  switch (page) {
    case 'cube':
      return (
        <CubePage
          user={user}
          platform={platform}
          storage={storage}
          notify={notify}
          notice={<NoticeOutlet />}
          renderForgeDuel={cubeForgeDuel}
        />
      );
    case 'decks':
      return (
        <DecksPage
          user={user}
          decks={decks}
          notify={notify}
          onSaved={(notice) => {
            refresh();
            notify(notice);
          }}
        />
      );
    case 'lobbies':
      return <LobbyBrowser user={user} notify={notify} openLobby={openLobby} onCreate={() => goTo('create')} />;
    case 'create':
      return <CreateLobbyPage user={user} onCancel={() => goTo('lobbies')} onCreated={openLobby} />;
    case 'home':
      return <HomePage {...props} notify={notify} />;
    case 'friends':
      return <FriendsPage {...props} notify={notify} />;
    case 'league':
      return <LeaguePage {...props} notify={notify} />;
    case 'profile':
      return <ProfilePage {...props} notify={notify} />;
    default:
      return <PagePlaceholder title={PAGE_TITLES[page]} />;
  }
}
