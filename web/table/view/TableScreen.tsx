import { useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import type { TableAction } from '../actions';
import type { SyncStatus } from '../syncNotice';
import type { TableState } from '../types';
import { doubleClickAction, opponentIds } from './derived';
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
  forgeOffered: boolean;
  onForgePreview(): void;
  fullscreenButton?: ReactNode;
  /** Dialogs over the table (the end-of-game agreement). */
  children?: ReactNode;
  now(): number;
  random(): number;
}

const DEFAULT_ACCENT = '#62e6bb';

/** The table screen: top bar, the boards and the sidebar, drawn from one state for the local player. */
export function TableScreen(props: TableScreenProps) {
  const { state, status, noticeText } = props;
  const [hovered, setHovered] = useState<string | null>(null);
  const [pinned, setPinned] = useState<string | null>(null);
  const latest = useRef(props);
  latest.current = props;

  const handlers = useMemo<TableHandlers>(
    () => ({
      dispatch: (action) => latest.current.dispatch(action),
      hoverCard: (cardId) => setHovered(cardId),
      clickCard: (cardId) => {
        const { state: now } = latest.current;
        const card = Object.hasOwn(now.cards, cardId) ? now.cards[cardId] : undefined;
        if (!card || card.ownerId !== now.localPlayerId) return;
        setPinned((current) => (current === cardId ? null : cardId));
      },
      doubleClickCard: (cardId) => {
        const { state: now } = latest.current;
        const card = Object.hasOwn(now.cards, cardId) ? now.cards[cardId] : undefined;
        const action = card && doubleClickAction(now, card);
        if (action) latest.current.dispatch(action);
      },
    }),
    [],
  );

  const seats: 2 | 4 = state.playerOrder.length === 2 ? 2 : 4;
  const stackCards = Object.values(state.cards)
    .filter((card) => card.zone === 'stack')
    .sort((a, b) => a.order - b.order);
  const previewId = hovered ?? pinned;
  const previewCard = previewId !== null && Object.hasOwn(state.cards, previewId) ? state.cards[previewId] : undefined;
  const accent = state.players[state.localPlayerId]?.accentColor || DEFAULT_ACCENT;
  const screenClass = seats === 2 ? 'commander-screen duel-screen' : 'commander-screen';

  return (
    <main
      className={screenClass}
      aria-label={seats === 2 ? 'Cube tabletop' : 'Commander tabletop'}
      style={{ '--qm-green': accent } as CSSProperties}
      onContextMenu={(event) => event.preventDefault()}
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
      />
      <div className={`commander-table commander-table--${seats}`}>
        {opponentIds(state).map((id) => (
          <OpponentBoard key={id} state={state} playerId={id} seats={seats} handlers={handlers} />
        ))}
        <OwnBoard state={state} seats={seats} handlers={handlers} />
      </div>
      <Sidebar
        state={state}
        previewCard={previewCard}
        pinned={pinned !== null}
        onUnpin={() => setPinned(null)}
        handlers={handlers}
        now={props.now}
        random={props.random}
      />
      <SyncNoticeBanner status={status} text={noticeText} onDismiss={props.onDismissNotice} />
      {props.children}
    </main>
  );
}
