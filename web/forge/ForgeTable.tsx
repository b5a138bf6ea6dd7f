import { ArrowLeft } from 'lucide-react';
import { useEffect, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import { ScreenBoundary } from '../shared/ScreenBoundary';
import { FullscreenButton } from '../ui/FullscreenButton';
import { usePlatform } from '../ui/PlatformContext';
import { TierBadge } from '../ui/TierBadge';
import { Entrance } from './Entrance';
import { ForgeClient } from './forgeClient';
import { ForgeMatchView } from './ForgeMatchView';
import { isPassKey } from './keyboard';
import {
  BACK_TEXT,
  CLOSED_TEXT,
  entranceProgress,
  errorText,
  finishedTexts,
  headerKicker,
  INITIAL_STATUS,
  interruptedText,
  NOT_ANSWERING_TEXT,
  qualificationLine,
  START_LEAVING_TEXT,
} from './screenTexts';
import { localPlayerId, tableKey as tableKeyOf } from './seatNames';
import type { ForgeDecision, ForgeMode, ForgeTableSeat } from './types';
import './forge.css';

export interface ForgeTableProps {
  gameId: string;
  seats: readonly ForgeTableSeat[];
  lobbyName: string;
  mode?: ForgeMode;
  leagueEligible: boolean;
  onBack(): void;
  /** The page's notice: this view covers the whole window, so it shows the notice itself. */
  notice?: ReactNode;
}

/** A Forge match inside its error boundary, whose way back is the match's own back action. */
export function ForgeTable(props: ForgeTableProps) {
  return (
    <ScreenBoundary
      screen="forge"
      title="Forge match"
      frame="window"
      back={{ label: BACK_TEXT[props.mode ?? 'preview'], onBack: props.onBack }}
    >
      <ForgeMatch {...props} />
    </ScreenBoundary>
  );
}

/** Polls the game's view, shows the screen of its status, and posts the player's decisions. */
function ForgeMatch({ gameId, seats, lobbyName, mode = 'preview', leagueEligible, onBack, notice }: ForgeTableProps) {
  const platform = usePlatform();
  const localId = localPlayerId(seats);
  const key = tableKeyOf(gameId, seats);
  const client = useMemo(
    () =>
      new ForgeClient({
        gameId,
        tableKey: key,
        localId,
        initialStatus: INITIAL_STATUS[mode],
        read: (id) => platform.fetchForgeView(id),
        post: (id, decision: ForgeDecision) => platform.postForgeDecision(id, decision),
      }),
    // A new client (and a fresh first read) for each game.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [gameId, key],
  );
  useEffect(() => {
    client.start();
    return () => client.close();
  }, [client]);
  const state = useSyncExternalStore(
    (listener) => client.subscribe(listener),
    () => client.state,
  );

  useEffect(() => {
    const keydown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        if (client.escape() === 'menu') document.querySelector<HTMLElement>('[data-menu-opener]')?.focus();
        return;
      }
      if (isPassKey(event) && client.passByKey()) event.preventDefault();
    };
    window.addEventListener('keydown', keydown);
    return () => window.removeEventListener('keydown', keydown);
  }, [client]);

  const view = state.view;
  const backText = BACK_TEXT[mode];
  const progress = entranceProgress(view.status, state.posting && view.status === 'available');
  const finished = view.status === 'finished';
  const playing = view.status === 'playing';
  // The table is drawn and the header gone: the turn rail holds the notice.
  const ready = playing && progress === 100;

  const header = (
    <header className="forge-header">
      <div className="forge-header__titles">
        <p className="forge-header__kicker">{headerKicker(mode, leagueEligible)}</p>
        <h1 className="forge-header__title">{lobbyName}</h1>
      </div>
      <div className="forge-header__actions">
        {/* Beside the buttons, which stay at the right edge: it covers no control. */}
        {!ready && notice}
        <FullscreenButton />
        <button
          type="button"
          className={`qm-button${finished && mode !== 'preview' ? ' qm-button--primary' : ''}`}
          disabled={state.leaving}
          onClick={() => client.leave(onBack)}
        >
          <ArrowLeft size={16} aria-hidden="true" /> {backText}
        </button>
      </div>
    </header>
  );

  let body = null;
  if (view.status === 'available' && !state.posting) {
    body =
      mode === 'preview' ? (
        <section className="forge-panel" aria-labelledby="forge-screen-title">
          <h2 id="forge-screen-title">Start a Forge preview</h2>
          <p>
            This is a separate, unranked game using your table’s decks. Only supported player decisions are offered;
            other choices can be handled by Forge AI.
          </p>
          <button
            type="button"
            className="qm-button qm-button--primary"
            disabled={state.busy}
            onClick={() => client.startPreview()}
          >
            Start Forge
          </button>
        </section>
      ) : (
        <section className="forge-panel" aria-labelledby="forge-screen-title">
          <h2 id="forge-screen-title">Game interrupted</h2>
          <p>{interruptedText(mode)}</p>
        </section>
      );
  } else if (view.status === 'closed') {
    body = (
      <section className="forge-panel" aria-label="Table closed">
        <p>{CLOSED_TEXT}</p>
      </section>
    );
  } else if (view.status === 'error') {
    body = (
      <section className="forge-panel" aria-label="Forge error">
        <p>{errorText(view, mode)}</p>
      </section>
    );
  } else if (finished) {
    const { title, line } = finishedTexts(view, mode, seats, localId);
    const progress = view.leagueProgress;
    const qualification = progress ? qualificationLine(progress.rank) : null;
    body = (
      <section className="forge-panel forge-result" aria-labelledby="forge-screen-title">
        <h2 id="forge-screen-title">{title}</h2>
        {line !== null && <p className="forge-result__line">{line}</p>}
        {progress && (
          <div className="forge-result__league">
            <TierBadge rank={progress.rank} />
            {progress.points !== undefined && <span>{progress.points} total league points</span>}
            {qualification !== null && <p className="forge-muted">{qualification}</p>}
          </div>
        )}
      </section>
    );
  }

  return (
    <div className={`forge-table${playing ? ' is-playing' : ''}`}>
      {!ready && header}
      {!playing && state.error && (
        <p className="forge-error" role="alert">
          {state.error}
        </p>
      )}
      {progress === null && state.notAnswering && (
        <p className="forge-quiet" role="alert">
          {NOT_ANSWERING_TEXT}
        </p>
      )}
      {body && <main className="forge-screen">{body}</main>}
      {playing && (
        <ForgeMatchView
          client={client}
          state={state}
          seats={seats}
          localId={localId}
          tableKey={key}
          mode={mode}
          backText={backText}
          onBack={onBack}
          notice={ready ? notice : null}
        />
      )}
      {progress !== null && (
        <Entrance
          progress={progress}
          notAnswering={state.notAnswering}
          leaving={state.leaving && state.starting ? START_LEAVING_TEXT : ''}
          slowStart={state.slowStart}
        />
      )}
    </div>
  );
}
