import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { FETCHING_CARDS_TEXT, lookupCards } from '../catalog';
import { DraftDataDamagedError, TableClosedError, TABLE_CLOSED_TEXT } from '../platform/errors';
import type { Platform } from '../platform/platform';
import type { UserProfile } from '../platform/records';
import type { KeyValueStorage } from '../platform/storage';
import {
  afterFailedRefresh,
  ASKING,
  knownItems,
  knownList,
  mapList,
  staleText,
  type ListState,
} from '../shared/listState';
import { useStillShown } from '../shared/useStillShown';
import type { TablePlayerSetup } from '../table/types';
import { BracketPanel, type EntryWord } from './BracketPanel';
import { buildDuelSeats, type DuelTable } from './buildDuelSeats';
import { CubeDeckBuilder } from './CubeDeckBuilder';
import { CubeDuel } from './CubeDuel';
import { CubeHeading } from './CubeHeading';
import { CubeMenu, type DraftListRow } from './CubeMenu';
import { DraftingPanel } from './DraftingPanel';
import { DraftSeats } from './DraftSeats';
import { acceptsPolledView, activeDraftKey, editPingDue, workingDeckKey, type EditPing } from './draftPolling';
import { SessionBar } from './SessionBar';
import type { DraftAction, DraftView, DraftViewMatch } from '../draft/types';
import { WaitingPanel } from './WaitingPanel';
import './cube.css';

/** A Forge match of the bracket, as the page hands it to the Forge client to be played. */
export interface CubeForgeDuel {
  gameId: string;
  seats: TablePlayerSetup[];
  /** "<draft name> · Cube duel". */
  title: string;
  /** The page's notice, which the duel shows itself: it covers the whole window. */
  notice: ReactNode;
  /** Back to the bracket. */
  onBack(): void;
}

interface Props {
  user: UserProfile;
  platform: Platform;
  storage: KeyValueStorage;
  /** Draws the Forge client, in its cube mode, for a Forge match of the bracket. */
  renderForgeDuel(duel: CubeForgeDuel): ReactNode;
  /** The page's notice, for the duels drawn over the whole window. */
  notice?: ReactNode;
  /** Tells a failure in the page's notice place, for a command whose answer comes after the page has gone. */
  notify(text: string, tone: 'error'): void;
  /** Injected by tests; the page's clock otherwise. */
  now?: () => number;
}

/** Said under "Enter / resume duel" while the match's start is on its way. */
export const STARTING_MATCH_TEXT = 'Starting the match…';

const LIST_POLL_MS = 4_000;
const DRAFT_POLL_MS = 1_000;

const errorText = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;
// A rejection that is not an Error carries no sentence: the list's own one is said for it.
const asError = (failure: unknown) =>
  failure instanceof Error ? failure : new Error(typeof failure === 'string' ? failure : '');

const DRAFTS_UNAVAILABLE_TEXT = 'Could not load your drafts.';

/** The error line, and whether the poll of the open draft put it there (a poll that answers clears it). */
interface ErrorLine {
  text: string;
  fromPoll: boolean;
}
const NO_ERROR: ErrorLine = { text: '', fromPoll: false };

function readKey(storage: KeyValueStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}
function writeKey(storage: KeyValueStorage, key: string, value: string | null) {
  try {
    if (value === null) storage.removeItem(key);
    else storage.setItem(key, value);
  } catch {
    // The open draft is only remembered for the next visit; the page works without it.
  }
}

/** The lobby page's text for the same mistake: a code that names no draft one can join. */
export const UNKNOWN_CODE_TEXT = 'Lobby code not found.';

/**
 * Joins the draft of a code. A draft that is gone answers as a closed table; for someone who was
 * never in it, that means the code names nothing, so it is said as the lobby page says it.
 */
async function joinByCode(platform: Platform, user: UserProfile, code: string): Promise<DraftView> {
  try {
    return await platform.sendDraftAction(code, user, { type: 'join' });
  } catch (failure) {
    if (failure instanceof TableClosedError) throw new Error(UNKNOWN_CODE_TEXT, { cause: failure });
    throw failure;
  }
}

/** The Vintage Cube page: the menu, the open draft in its phase, and its duels. */
export function CubePage({ user, platform, storage, renderForgeDuel, notice, notify, now = Date.now }: Props) {
  const [view, setView] = useState<DraftView | null>(null);
  const [drafts, setDrafts] = useState<ListState<DraftListRow>>(ASKING);
  const [busy, setBusy] = useState(false);
  const [error, setErrorLine] = useState<ErrorLine>(NO_ERROR);
  const setError = useCallback((text: string) => setErrorLine(text ? { text, fromPoll: false } : NO_ERROR), []);
  const [preview, setPreview] = useState<string | null>(null);
  const [duel, setDuel] = useState<DuelTable | null>(null);
  /** The duel entry under way: the way back to the menu abandons it, and so does leaving the page. */
  const [entry, setEntry] = useState<AbortController | null>(null);
  const entryRef = useRef<AbortController | null>(null);
  /** Gives up the entry under way: its start's answer then opens nothing. */
  const abandonEntry = useCallback(() => entryRef.current?.abort(), []);
  useEffect(() => abandonEntry, [abandonEntry]);
  const shown = useStillShown();
  /** Counts the drafts opened and the returns to the menu, so that a late answer can tell the user moved on. */
  const moves = useRef(0);
  /** What the entry under way is waiting for: the match's start, or card data slow to come. */
  const [entryWord, setEntryWord] = useState<EntryWord | null>(null);
  const busyRef = useRef(false);
  const viewRef = useRef<DraftView | null>(null);
  viewRef.current = view;
  const lastPing = useRef<EditPing | null>(null);
  const activeKey = activeDraftKey(user.id);

  const show = useCallback((next: DraftView | null) => {
    viewRef.current = next;
    setView(next);
  }, []);

  /** Asks for the user's drafts; a failure leaves the drafts known so far, said to be stale. */
  const loadList = useCallback(async () => {
    try {
      const list = await platform.listDraftSessions(user);
      setDrafts(knownList(list as DraftListRow[]));
    } catch (failure) {
      setDrafts((list) => afterFailedRefresh(list, asError(failure)));
    }
  }, [platform, user]);

  /**
   * A closed draft is forgotten only when it is the one the user has open: the one on screen, or,
   * before any is, the one remembered from the last visit. Storage that refuses to remember does
   * not keep a closed draft on screen. Answers the sentence told for it, or null when it was not open.
   */
  const forget = useCallback(
    (draftId: string, failure?: unknown): string | null => {
      const stored = readKey(storage, activeKey);
      const onScreen = viewRef.current;
      if (onScreen ? onScreen.id !== draftId : stored !== draftId) return null;
      if (stored === draftId) writeKey(storage, activeKey, null);
      show(null);
      setDuel(null);
      setDrafts((list) => mapList(list, (rows) => rows.filter((row) => row.id !== draftId)));
      // Damaged data is not the usual end of an idle draft, and is not told as one.
      const told = failure instanceof DraftDataDamagedError ? failure.message : TABLE_CLOSED_TEXT;
      setError(told);
      return told;
    },
    [storage, activeKey, show, setError],
  );

  const open = useCallback(
    (next: DraftView) => {
      // Remembered only while the page is shown: the next visit would drop the user into a draft
      // whose answer came after they had walked away from it.
      if (!shown()) return;
      moves.current += 1;
      writeKey(storage, activeKey, next.id);
      show(next);
    },
    [storage, activeKey, show, shown],
  );

  /** One user command at a time; its failure goes to the error line. */
  const run = useCallback(
    async (command: () => Promise<void>) => {
      if (busyRef.current) return;
      busyRef.current = true;
      setBusy(true);
      setError('');
      try {
        await command();
      } catch (failure) {
        const openId = viewRef.current?.id;
        let told: string | null;
        if (failure instanceof TableClosedError && openId) told = forget(openId, failure);
        else {
          told = errorText(failure, 'Cube operation failed.');
          setError(told);
        }
        // The page, and its error line with it, has gone meanwhile: the notice place tells it instead.
        if (told !== null && !shown()) notify(told, 'error');
      } finally {
        busyRef.current = false;
        setBusy(false);
      }
    },
    [forget, setError, shown, notify],
  );

  const act = (action: DraftAction) =>
    run(async () => {
      const current = viewRef.current;
      if (!current) return;
      show(await platform.sendDraftAction(current.id, user, action));
    });

  // On showing the page: the list, and the draft the user had open.
  useEffect(() => {
    let live = true;
    void loadList();
    const stored = readKey(storage, activeKey);
    if (stored) {
      const movesBefore = moves.current;
      // A draft opened meanwhile (or the menu chosen after it) is the user's choice: the answer
      // about the one they had open before is no longer theirs to see.
      const current = () => live && moves.current === movesBefore;
      platform.fetchDraft(stored, user).then(
        (fetched) => {
          if (current()) show(fetched);
        },
        (failure) => {
          if (!current()) return;
          if (failure instanceof TableClosedError) forget(stored, failure);
          else setError(errorText(failure, 'Could not load your open draft.'));
        },
      );
    }
    return () => {
      live = false;
    };
    // Once per showing of the page.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const openId = view?.id ?? null;
  useEffect(() => {
    if (openId === null) {
      const timer = setInterval(() => void loadList(), LIST_POLL_MS);
      return () => clearInterval(timer);
    }
    let running = false;
    let live = true;
    const timer = setInterval(async () => {
      if (running) return;
      running = true;
      try {
        const answer = await platform.fetchDraft(openId, user);
        // An open local draft is in use while it is polled: a player thinking over a pick keeps it.
        await platform.touchDraft(openId);
        if (!live) return;
        // The draft answers again: what a failed poll said is no longer so.
        setErrorLine((line) => (line.fromPoll ? NO_ERROR : line));
        if (acceptsPolledView(viewRef.current, answer)) show(answer);
      } catch (failure) {
        if (!live) return;
        if (failure instanceof TableClosedError) forget(openId, failure);
        else setErrorLine({ text: errorText(failure, 'Reconnecting to draft…'), fromPoll: true });
      } finally {
        running = false;
      }
    }, DRAFT_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [openId, platform, user, loadList, forget, show]);

  const ping = () => {
    const current = viewRef.current;
    if (!current) return;
    const at = now();
    if (!editPingDue(lastPing.current, current.id, at)) return;
    lastPing.current = { draftId: current.id, at };
    platform.sendDraftAction(current.id, user, { type: 'edit-deck' }).catch((failure) => {
      if (failure instanceof TableClosedError) forget(current.id, failure);
      else lastPing.current = null;
    });
  };

  const enter = (match: DraftViewMatch) =>
    run(async () => {
      const current = viewRef.current;
      if (!current) return;
      const leaving = new AbortController();
      const left = new Promise<null>((resolve) => leaving.signal.addEventListener('abort', () => resolve(null)));
      // Held at once, not at the next render, so that no way out can miss it.
      entryRef.current = leaving;
      setEntry(leaving);
      try {
        const table = await Promise.race([
          buildDuelSeats(current, match, user, {
            startDraftMatch: async (draftId, matchId) => {
              setEntryWord({ matchId: match.id, text: STARTING_MATCH_TEXT });
              try {
                return await platform.startDraftMatch(draftId, matchId);
              } finally {
                if (!leaving.signal.aborted) setEntryWord(null);
              }
            },
            lookupCards: (names) =>
              lookupCards(
                names,
                () => {
                  if (!leaving.signal.aborted) setEntryWord({ matchId: match.id, text: FETCHING_CARDS_TEXT });
                },
                leaving.signal,
              ),
          }),
          left,
        ]);
        if (!table || !shown() || viewRef.current?.id !== current.id) return;
        setDuel(table);
      } finally {
        if (entryRef.current === leaving) entryRef.current = null;
        setEntry(null);
        setEntryWord(null);
      }
    });

  const toMenu = () => {
    abandonEntry();
    moves.current += 1;
    writeKey(storage, activeKey, null);
    show(null);
    setDuel(null);
    void loadList();
  };

  if (duel && view) {
    const title = `${view.name} · Cube duel`;
    const back = () => setDuel(null);
    if (duel.engine === 'forge')
      return createPortal(
        <div className="cube-duel">
          {renderForgeDuel({ gameId: duel.gameId, seats: duel.seats, title, notice, onBack: back })}
        </div>,
        document.body,
      );
    return <CubeDuel duel={duel} draftId={view.id} title={title} platform={platform} notice={notice} onLeave={back} />;
  }

  const errorLine = error.text && (
    <p className="cube-error" role="alert">
      {error.text}
    </p>
  );

  if (!view) {
    return (
      <div className="cube-page">
        <CubeHeading />
        <p className="cube-note">
          New drafts use Forge on enabled servers. Otherwise, duels use the assisted tabletop.
        </p>
        {errorLine}
        {drafts.status === 'failed' && (
          <p className="cube-error" role="alert">
            {errorText(drafts.error, DRAFTS_UNAVAILABLE_TEXT)}
          </p>
        )}
        <CubeMenu
          online={platform.isOnline}
          busy={busy}
          drafts={knownItems(drafts)}
          stale={staleText(drafts)}
          onCreate={(name, size) => run(async () => open(await platform.openNewDraft(user, name, size)))}
          onJoin={(code) => run(async () => open(await joinByCode(platform, user, code)))}
          onOpen={(draftId) => run(async () => open(await platform.fetchDraft(draftId, user)))}
        />
      </div>
    );
  }

  // While a duel entry waits, the way back stays open.
  const bar = <SessionBar view={view} busy={busy && !entry} onMenu={toMenu} />;
  const seats = <DraftSeats players={view.players} userId={user.id} />;

  if (view.phase === 'drafting' || view.phase === 'building') {
    return (
      <div className="cube-page cube-page--workspace">
        {bar}
        {errorLine}
        <details className="cube-seats-section">
          <summary>Draft seats</summary>
          {seats}
        </details>
        {view.phase === 'drafting' ? (
          <DraftingPanel
            view={view}
            busy={busy}
            preview={preview}
            onPreview={setPreview}
            onPick={(card) => act({ type: 'pick', card, round: view.round, pick: view.pick })}
          />
        ) : (
          <CubeDeckBuilder
            key={view.id}
            pool={view.me.pool}
            submittedDeck={view.me.deck}
            storage={storage}
            storageKey={workingDeckKey(user.id, view.id)}
            submitted={view.me.ready}
            busy={busy}
            onEdit={ping}
            onSubmit={(deck) => act({ type: 'deck', cards: deck })}
          />
        )}
      </div>
    );
  }

  return (
    <div className="cube-page">
      <CubeHeading />
      <p className="cube-note">
        {view.engine === 'forge'
          ? 'Forge tournament · The engine records each result. No league points.'
          : 'Assisted tabletop · Players confirm match results. No league points.'}
      </p>
      {errorLine}
      {bar}
      {seats}
      {view.phase === 'waiting' ? (
        <WaitingPanel
          view={view}
          isHost={view.hostId === user.id}
          busy={busy}
          onAddDev={() => act({ type: 'add-dev' })}
          onStart={() => act({ type: 'start' })}
        />
      ) : (
        <BracketPanel
          view={view}
          userId={user.id}
          busy={busy}
          entryWord={entryWord}
          onEnter={enter}
          onVote={(match, winnerId) => act({ type: 'result', matchId: match.id, winnerId })}
          onAdvanceDev={(match, winnerId) => act({ type: 'result-dev', matchId: match.id, winnerId })}
        />
      )}
    </div>
  );
}
