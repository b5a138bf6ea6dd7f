import { useCallback, useState, type ReactNode } from 'react';
import { TableNoticeContext } from './tableNotice';
import { ScreenBoundary, type ScreenWayBack } from '../../shared/ScreenBoundary';
import { useLoadEffect } from '../../shared/useLoadEffect';
import { isTableSeatCount, NO_LOCAL_SEAT_TEXT } from '../setup';
import type { ActiveGame } from '../sync/activeGame';
import { browserTableSyncDeps } from '../sync/browserTableSync';
import type { TableSyncDeps } from '../sync/tableSync';
import type { TableServices } from './tableServices';
import { SeatCountScreen, seatCountText } from './SeatCountScreen';
import { TableSession } from './TableSession';
import './table.css';

export interface ForgePreviewRequest {
  gameId: string;
  players: ActiveGame['players'];
  lobbyName: string;
  /** Returns from the preview to the table, which restores itself from the history. */
  onBack(): void;
}

export interface TableViewProps {
  game: ActiveGame;
  /** Given by whoever opened the table: the shell returns to its pages, a draft duel shows its bracket. */
  onLeave(): void;
  services: TableServices;
  /** A draft duel's draft id. */
  cubeId?: string;
  /** The page's sync dependencies; the browser's own when not given. */
  syncDeps?: TableSyncDeps;
  /** The shell's fullscreen toggle, placed among the window actions. */
  fullscreenButton?: ReactNode;
  /** Draws the Forge match client in its preview mode; without it no preview is offered. */
  renderForgePreview?(request: ForgePreviewRequest): ReactNode;
  /** The page's notice, shown over the game log. */
  notice?: ReactNode;
}

/**
 * A running table game inside its error boundary, whose way back is the one who opened the table
 * gave: the bracket of a draft duel, else home.
 */
export function TableView(props: TableViewProps) {
  const back = { label: props.cubeId ? 'Back to bracket' : 'Back to home', onBack: props.onLeave };
  // After a fault the reload opens the table without its save, which is set aside: a save that
  // failed to draw would fail again.
  const [faulted, setFaulted] = useState(false);
  const onFault = useCallback(() => setFaulted(true), []);
  return (
    <ScreenBoundary screen="table" title="Tabletop" frame="window" back={back} onFault={onFault}>
      <TableNoticeContext.Provider value={props.notice ?? null}>
        <TableGame {...props} back={back} distrustSave={faulted} />
      </TableNoticeContext.Provider>
    </ScreenBoundary>
  );
}

/**
 * An online table with a game id asks once whether the Forge preview of the same game exists and
 * then offers it in the top bar.
 */
function TableGame({
  game,
  onLeave,
  services,
  cubeId,
  syncDeps,
  fullscreenButton,
  renderForgePreview,
  back,
  distrustSave,
}: TableViewProps & { back: ScreenWayBack; distrustSave: boolean }) {
  const [deps] = useState(() => syncDeps ?? browserTableSyncDeps());
  const [showingForge, setShowingForge] = useState(false);
  const previewWanted = renderForgePreview !== undefined;
  // Once offered, the preview stays offered.
  const forgeOffered =
    useLoadEffect(
      () =>
        services.online && game.gameId !== '' && previewWanted
          ? services.fetchForgeView(game.gameId).then(() => true)
          : undefined,
      [services, game.gameId, previewWanted],
      { what: 'the Forge view of the game' },
    ).value === true;

  // A started game whose seats no table can hold is told in a sentence, not as a fault of the screen.
  if (!isTableSeatCount(game.players.length))
    return <SeatCountScreen text={seatCountText(game.players.length)} back={back} />;
  // Seats without this client's own would put it in another player's place.
  if (!game.players.some((seat) => seat.local)) return <SeatCountScreen text={NO_LOCAL_SEAT_TEXT} back={back} />;
  if (showingForge && renderForgePreview) {
    return renderForgePreview({
      gameId: game.gameId,
      players: game.players,
      lobbyName: game.lobbyName,
      onBack: () => setShowingForge(false),
    });
  }
  return (
    <TableSession
      game={game}
      cubeId={cubeId}
      distrustSave={distrustSave}
      deps={deps}
      services={services}
      onLeave={onLeave}
      forgeOffered={forgeOffered}
      onForgePreview={() => setShowingForge(true)}
      fullscreenButton={fullscreenButton}
    />
  );
}
