import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { ArtworkPicker } from '../../catalog';
import type { TableAction } from '../actions';
import type { SyncStatus } from '../sync/syncNotice';
import type { TableState, Zone } from '../types';
import { zoneCards } from '../zones';
import { ArrowsLayer } from './ArrowsLayer';
import { createArrowHits } from './arrowHits';
import { CardMenu } from './CardMenu';
import { DragGhost } from './DragGhost';
import { doubleClickAction, opponentIds } from './derived';
import { GamePrompt } from './GamePrompt';
import { toolPrompt, type GameDialog, type ToolPrompt } from './prompt';
import { createPreviewStore } from './previewStore';
import { usePointerLayer } from './usePointerLayer';
import { ZoneMenu, type MenuZone } from './ZoneMenu';
import { ZoneViewer, type ZoneViewerTarget } from './ZoneViewer';
import type { TableHandlers } from './handlers';
import { OpponentBoard } from './OpponentBoard';
import { OwnBoard } from './OwnBoard';
import { Sidebar } from './Sidebar';
import { SyncNoticeBanner } from './SyncNoticeBanner';
import { TopBar } from './TopBar';

export interface TableScreenProps {
  state: TableState;
  status: SyncStatus;
  noticeText: string;
  dispatch(action: TableAction): void;
  onDismissNotice(): void;
  onBack(): void;
  /** A way off the table is waiting for the player's last actions. */
  leaving?: boolean;
  forgeOffered: boolean;
  onForgePreview(): void;
  fullscreenButton?: ReactNode;
  /** Dialogs over the table (the end-of-game agreement). */
  children?: ReactNode;
  now(): number;
  random(): number;
}

const DEFAULT_ACCENT = '#62e6bb';

type OpenMenu =
  { kind: 'card'; cardId: string; x: number; y: number } | { kind: 'zone'; zone: MenuZone; x: number; y: number };

const EMPTY: ReadonlySet<string> = new Set();

/** The multi-selection as the screen uses it: only cards that are still the local player's on the battlefield. */
function liveSelection(state: TableState, ids: ReadonlySet<string>): ReadonlySet<string> {
  if (ids.size === 0) return EMPTY;
  const live = [...ids].filter((id) => {
    const card = Object.hasOwn(state.cards, id) ? state.cards[id] : undefined;
    return card !== undefined && card.zone === 'battlefield' && card.controllerId === state.localPlayerId;
  });
  return live.length === ids.size ? ids : new Set(live);
}

/** The table screen: top bar, the boards and the sidebar, drawn from one state for the local player. */
export function TableScreen(props: TableScreenProps) {
  const { state, status, noticeText } = props;
  // Hovering and pinning redraw the preview only, through its own store.
  const [preview] = useState(createPreviewStore);
  const [arrowHits] = useState(createArrowHits);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [viewer, setViewer] = useState<ZoneViewerTarget | null>(null);
  const [prompt, setPrompt] = useState<GameDialog | null>(null);
  const [artworkFor, setArtworkFor] = useState<string | null>(null);
  const [rawSelection, setRawSelection] = useState<ReadonlySet<string>>(EMPTY);
  const selection = liveSelection(state, rawSelection);
  const latest = useRef(props);
  latest.current = props;
  const selectionRef = useRef(selection);
  selectionRef.current = selection;

  const handlers = useMemo<TableHandlers>(
    () => ({
      dispatch: (action) => latest.current.dispatch(action),
      hoverCard: (cardId) => preview.hover(cardId),
      clickCard: (cardId) => {
        const { state: now } = latest.current;
        const card = Object.hasOwn(now.cards, cardId) ? now.cards[cardId] : undefined;
        if (!card || card.ownerId !== now.localPlayerId) return;
        preview.togglePin(cardId);
      },
      doubleClickCard: (cardId) => {
        const { state: now } = latest.current;
        const card = Object.hasOwn(now.cards, cardId) ? now.cards[cardId] : undefined;
        const action = card && doubleClickAction(now, card);
        if (action) latest.current.dispatch(action);
      },
      viewZone: (playerId: string, zone: Zone) => setViewer({ playerId, zone }),
    }),
    [preview],
  );

  const pointer = usePointerLayer({
    state: () => latest.current.state,
    dispatch: (action) => latest.current.dispatch(action),
    selection: () => selectionRef.current,
    setSelection: setRawSelection,
    openCardMenu: (cardId, x, y) => {
      preview.pin(cardId);
      setMenu({ kind: 'card', cardId, x, y });
    },
    openZoneMenu: (zone, x, y) => setMenu({ kind: 'zone', zone, x, y }),
    closeMenus: () => setMenu(null),
    arrowAt: arrowHits.at,
    hoverArrow: arrowHits.hover,
    newArrowId: () => {
      const { now, random } = latest.current;
      return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
        ? crypto.randomUUID()
        : `arrow-${now()}-${random()}`;
    },
    now: () => performance.now(),
  });

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      setMenu(null);
      setViewer(null);
      setPrompt(null);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const openTool = useCallback(
    (tool: ToolPrompt) =>
      setPrompt(toolPrompt(tool, latest.current.state, { now: latest.current.now, random: latest.current.random })),
    [],
  );
  const confirmPrompt = (dialog: GameDialog, values: Record<string, string>) => {
    const outcome = dialog.submit(values);
    setPrompt(null);
    if (outcome.kind === 'actions') {
      outcome.actions.forEach((action) => props.dispatch(action));
      return;
    }
    const me = state.localPlayerId;
    const topIds = zoneCards(state, me, 'library')
      .slice(0, outcome.count)
      .map((card) => card.id);
    setViewer({ playerId: me, zone: 'library', topIds });
  };
  const menuCard =
    menu?.kind === 'card' && Object.hasOwn(state.cards, menu.cardId) ? state.cards[menu.cardId] : undefined;
  // A card that leaves the table takes its open menu with it.
  const menuGone = menu?.kind === 'card' && menuCard === undefined;
  useEffect(() => {
    if (menuGone) setMenu(null);
  }, [menuGone]);
  const artworkCard =
    artworkFor !== null && Object.hasOwn(state.cards, artworkFor) ? state.cards[artworkFor] : undefined;
  const { view } = pointer;
  const gestureClass = view.drag ? ' is-dragging' : view.arrow ? ' is-drawing' : view.marquee ? ' is-selecting' : '';

  const seats: 2 | 4 = state.playerOrder.length === 2 ? 2 : 4;
  const stackCards = useMemo(
    () =>
      Object.values(state.cards)
        .filter((card) => card.zone === 'stack')
        .sort((a, b) => a.order - b.order),
    [state.cards],
  );
  const accent = state.players[state.localPlayerId]?.accentColor || DEFAULT_ACCENT;
  const screenClass = seats === 2 ? 'commander-screen duel-screen' : 'commander-screen';

  return (
    <main
      className={screenClass + gestureClass}
      aria-label={seats === 2 ? 'Cube tabletop' : 'Commander tabletop'}
      style={{ '--qm-green': accent } as CSSProperties}
      onContextMenu={(event) => event.preventDefault()}
      onPointerDown={pointer.onPointerDown}
      onPointerMove={pointer.onPointerMove}
      onPointerUp={pointer.onPointerUp}
      onPointerCancel={pointer.onPointerCancel}
      onClickCapture={pointer.onClickCapture}
    >
      <TopBar
        state={state}
        stackCards={stackCards}
        seats={seats}
        localTable={status === 'local'}
        handlers={handlers}
        forgeOffered={props.forgeOffered}
        onForgePreview={props.onForgePreview}
        fullscreenButton={props.fullscreenButton}
        onBack={props.onBack}
        leaving={props.leaving === true}
      />
      <div className={`commander-table commander-table--${seats}`}>
        {opponentIds(state).map((id) => (
          <OpponentBoard key={id} state={state} playerId={id} seats={seats} handlers={handlers} />
        ))}
        <OwnBoard state={state} seats={seats} handlers={handlers} selection={selection} />
      </div>
      <Sidebar
        state={state}
        preview={preview}
        handlers={handlers}
        openTool={openTool}
        now={props.now}
        random={props.random}
      />
      <ArrowsLayer state={state} pending={view.arrow} overlay={viewer} hits={arrowHits} />
      {view.drag && (
        <style>
          {view.drag.ids
            .map((id) => `.commander-screen .commander-card-shell[data-card-id="${CSS.escape(id)}"]`)
            .join(',\n')}
          {' { opacity: 0.18; }'}
          {view.dropZone &&
            `\n.commander-screen [data-drop-zone="${view.dropZone}"] { outline: 2px dashed var(--qm-green); outline-offset: -2px; }`}
        </style>
      )}
      {viewer && <ZoneViewer state={state} target={viewer} handlers={handlers} onClose={() => setViewer(null)} />}
      {view.marquee && (
        <div
          className="table-marquee"
          style={{
            left: view.marquee.left,
            top: view.marquee.top,
            width: view.marquee.width,
            height: view.marquee.height,
          }}
        />
      )}
      {view.drag && <DragGhost drag={view.drag} localPlayerId={state.localPlayerId} />}
      {menu?.kind === 'card' && menuCard && (
        <CardMenu
          state={state}
          card={menuCard}
          x={menu.x}
          y={menu.y}
          selection={selection}
          dispatch={props.dispatch}
          onClose={() => setMenu(null)}
          openPrompt={setPrompt}
          chooseArtwork={setArtworkFor}
        />
      )}
      {menu?.kind === 'zone' && (
        <ZoneMenu
          state={state}
          zone={menu.zone}
          x={menu.x}
          y={menu.y}
          dispatch={props.dispatch}
          onClose={() => setMenu(null)}
          openPrompt={setPrompt}
          viewZone={(zone) => setViewer({ playerId: state.localPlayerId, zone })}
          now={props.now}
        />
      )}
      {prompt && (
        <GamePrompt
          key={prompt.title}
          dialog={prompt}
          onConfirm={(values) => confirmPrompt(prompt, values)}
          onClose={() => setPrompt(null)}
        />
      )}
      {artworkCard && (
        <ArtworkPicker
          name={artworkCard.name}
          onClose={() => setArtworkFor(null)}
          onSelect={(printing) =>
            props.dispatch(
              printing
                ? {
                    type: 'SET_CARD_ARTWORK',
                    cardId: artworkCard.id,
                    artworkUrl: printing.imageUrl,
                    backArtworkUrl: printing.otherFaceImageUrl ?? undefined,
                  }
                : { type: 'SET_CARD_ARTWORK', cardId: artworkCard.id, artworkUrl: null },
            )
          }
        />
      )}
      <SyncNoticeBanner status={status} text={noticeText} onDismiss={props.onDismissNotice} />
      {props.children}
    </main>
  );
}
