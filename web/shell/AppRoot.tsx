import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { pageStorage, platform as pagePlatform } from '../platform';
import { CardDownloadModal, isCatalogInstalled } from '../catalog';
import { ForgeTable } from '../forge';
import type { UserProfile } from '../platform/records';
import { restoreActiveGame, storeActiveGame, type ActiveGame } from '../table/sync';
import { browserTableServices, TableView } from '../table/view';
import { ScreenBoundary } from '../shared/ScreenBoundary';
import { reportLoadFailure, useLoadEffect } from '../shared/useLoadEffect';
import { SignInRefusedError, SignedOutError } from '../platform/errors';
import { NoticeOutlet, NoticePlace } from './appNotices';
import { AuthScreen } from './AuthScreen';
import { FullscreenButton } from '../ui/FullscreenButton';
import { PlatformProvider, usePlatform, useShellStorage } from '../ui/PlatformContext';
import { PlatformShell } from './PlatformShell';
import { SignInWorkContext, signInWorkLog, type SignInWork } from './signInWork';
import type { StartGame } from './shellPage';
import { CARDS_INSTALLED_KEY } from './storageKeys';
import { applyTheme, themeOf } from './theme';

const isUser = (value: unknown): value is UserProfile =>
  typeof value === 'object' && value !== null && typeof (value as { id?: unknown }).id === 'string';

/** The page's root: a boundary around everything, so no fault leaves the window blank. */
export function AppRoot() {
  return (
    <ScreenBoundary screen="root" title="Quillmere" frame="window">
      <BrowserPlatform />
    </ScreenBoundary>
  );
}

/** The application's screens with the page's platform, the one its tables use too, and its storage. */
function BrowserPlatform() {
  return (
    <PlatformProvider platform={pagePlatform} storage={pageStorage}>
      <AppScreens />
    </PlatformProvider>
  );
}

/** One sign-in: the user as last answered, and a mark that no later sign-in shares, even of the same account. */
interface SignedIn {
  user: UserProfile;
  session: object;
}

const signedInAs = (user: UserProfile | null): SignedIn | null => (user ? { user, session: {} } : null);

/**
 * Chooses between the sign-in screen, the shell and a running game, keeps the running game's
 * record for online users, and follows the signed-in user's theme.
 */
export function AppScreens() {
  const platform = usePlatform();
  const storage = useShellStorage();
  const [signedIn, setSignedIn] = useState<SignedIn | null>(() => signedInAs(platform.currentUser()));
  const user = signedIn?.user ?? null;
  const session = signedIn?.session;
  // The sign-in this page found stored; the services may no longer take it.
  const storedSession = useRef(session);
  // The running-game record lives in the shell's storage; damage in it is kept where the platform keeps its own.
  const keeping = useMemo(() => ({ ...platform.keeping, storage }), [platform, storage]);
  const [game, setGame] = useState<ActiveGame | null>(() =>
    user ? restoreActiveGame(keeping, user.id, platform.isOnline) : null,
  );
  const [catalogWanted, closeCatalog] = useCatalogOffer(storage);

  const theme = themeOf(user);
  useEffect(() => applyTheme(theme), [theme]);

  useEffect(() => {
    if (platform.isOnline && user) storeActiveGame(keeping, user.id, game);
  }, [platform, keeping, user, game]);

  // An answer about the user (a save, a refresh) counts only within the sign-in that asked for
  // it, and only for its own account: after a sign-out it must not bring that shell back.
  const updateFor = useCallback(
    (asked: object | undefined) => (next: UserProfile) =>
      setSignedIn((current) =>
        current !== null && current.session === asked && isUser(next) && next.id === current.user.id
          ? { ...current, user: next }
          : current,
      ),
    [],
  );
  const updateUser = useMemo(() => updateFor(session), [updateFor, session]);

  // Once per sign-in and after each game, not for every new copy of the same user.
  const gameId = game?.gameId;
  useEffect(() => {
    if (session === undefined || gameId !== undefined) return;
    let asking = true;
    const update = updateFor(session);
    platform.refreshUser().then(
      (fresh) => {
        if (asking && isUser(fresh)) update(fresh);
      },
      (failure: unknown) => {
        if (!asking || failure instanceof SignedOutError) return;
        // A stored sign-in the services refuse is over: every panel of its shell would only fail.
        if (failure instanceof SignInRefusedError && session === storedSession.current) {
          platform.signOut();
          setSignedIn((current) => (current?.session === session ? null : current));
          return;
        }
        reportLoadFailure('the signed-in user', failure);
      },
    );
    return () => {
      asking = false;
    };
  }, [platform, session, gameId, updateFor]);

  // Every sign-in resumes its account's running game by the rule of the start, before anything
  // can write "none" over the stored one.
  const signIn = useCallback(
    (next: UserProfile) => {
      setSignedOutNotice('');
      setSignedIn(signedInAs(next));
      setGame(restoreActiveGame(keeping, next.id, platform.isOnline));
    },
    [keeping, platform],
  );

  // Logout waits for the sign-in's requests on their way; what they answer meanwhile is told in
  // the notice place and again on the sign-in screen, and no answer reaches another sign-in.
  const workLog = useMemo(() => (session === undefined ? null : signInWorkLog()), [session]);
  const [leavingSession, setLeavingSession] = useState<object | null>(null);
  const [signedOutNotice, setSignedOutNotice] = useState('');
  const signOut = useCallback(() => {
    if (!workLog || workLog.leaving()) return;
    setLeavingSession(session ?? null);
    void workLog.finish().then((told) => {
      platform.signOut();
      setSignedOutNotice(told.join('\n'));
      setSignedIn(null);
      setGame(null);
    });
  }, [workLog, session, platform]);
  const work = useMemo<SignInWork | null>(
    () =>
      workLog && {
        track: workLog.track,
        leaving: workLog.leaving,
        signingOut: leavingSession !== null && leavingSession === session,
      },
    [workLog, leavingSession, session],
  );

  const startGame: StartGame = useCallback(
    (players, startingLife, lobbyName, gameId, seed, engine, leagueEligible) =>
      setGame({ players, startingLife, lobbyName, gameId, seed, engine, leagueEligible }),
    [],
  );
  const endGame = useCallback(() => setGame(null), []);

  let screen;
  if (!user) screen = <AuthScreen onAuthenticated={signIn} notice={signedOutNotice} />;
  else if (game) screen = <RunningGame game={game} onEnd={endGame} />;
  else screen = <PlatformShell user={user} onSignOut={signOut} onUserUpdated={updateUser} onStartGame={startGame} />;

  return (
    // Notices belong to the sign-in, not to one copy of its user: a save that answers keeps them.
    <NoticePlace owner={session ?? null} onNotice={workLog?.heard}>
      {work ? <SignInWorkContext.Provider value={work}>{screen}</SignInWorkContext.Provider> : screen}
      {/*
        Card-catalog install dialog: shown over any screen while `catalogWanted` is set; both its
        completion and its dismissal call `closeCatalog`, so it appears at most once per page load.
      */}
      {catalogWanted && <CardDownloadModal onClose={closeCatalog} onComplete={closeCatalog} />}
    </NoticePlace>
  );
}

/**
 * Whether to offer the card-catalog install: asked once at start. The marker alone can be wrong (a
 * database that was cleared keeps it), so the catalog itself answers; where it cannot be asked,
 * the marker decides, and storage that cannot be read counts as installed, so a broken store never
 * traps the user behind the dialog. Once closed, the offer stays closed for this page load.
 */
function useCatalogOffer(storage: { getItem(key: string): string | null }) {
  const installed = useLoadEffect(() => isCatalogInstalled().catch(() => !markerMissing(storage)), [storage]);
  const [closed, setClosed] = useState(false);
  const close = useCallback(() => setClosed(true), []);
  return [installed.value === false && !closed, close] as const;
}

function markerMissing(storage: { getItem(key: string): string | null }): boolean {
  try {
    return storage.getItem(CARDS_INSTALLED_KEY) === null;
  } catch {
    return false;
  }
}

/**
 * Where the running game is shown: the Forge match client for engine "forge", else the tabletop.
 * Leaving ends the game and returns to the shell. An online table may also show the Forge view of
 * the same game, the match client's preview.
 */
function RunningGame({ game, onEnd }: { game: ActiveGame; onEnd: () => void }) {
  const [services] = useState(browserTableServices);
  if (game.engine === 'forge') {
    return (
      <ForgeTable
        gameId={game.gameId}
        seats={game.players}
        lobbyName={game.lobbyName}
        mode="commander"
        leagueEligible={game.leagueEligible}
        onBack={onEnd}
        notice={<NoticeOutlet />}
      />
    );
  }
  return (
    <TableView
      game={game}
      onLeave={onEnd}
      services={services}
      fullscreenButton={<FullscreenButton />}
      notice={<NoticeOutlet />}
      renderForgePreview={(preview) => (
        <ForgeTable
          gameId={preview.gameId}
          seats={preview.players}
          lobbyName={preview.lobbyName}
          mode="preview"
          leagueEligible={false}
          onBack={preview.onBack}
          notice={<NoticeOutlet />}
        />
      )}
    />
  );
}
