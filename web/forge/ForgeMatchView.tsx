import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { lookupCard, watchCatalogCard } from '../catalog';
import { ServiceImage } from '../shared/ServiceImage';
import { useLoadEffect } from '../shared/useLoadEffect';
import { AutoPassBox } from './AutoPassBox';
import { CombatSection, CommanderDamageSection, HandRevealSection, VoteRevealSection } from './BoardSummaries';
import { CardMenu } from './CardMenu';
import { CardPicture, CardTile } from './CardTile';
import { cardActions, isLocalPriority, type BoardAction, type BoardContext, type OpenZone } from './choices';
import { combatMarks } from './combatMarks';
import { DecisionPanel } from './DecisionPanel';
import type { ForgeClient, ForgeClientState } from './forgeClient';
import { Inspector, ZonePanel } from './Inspector';
import { battlefieldNames, isLandType, orderedSeats } from './landGroups';
import { MatchContext, type MatchContextValue } from './matchContext';
import { ConcessionPanel, PriorityBox } from './PriorityBox';
import { LEAVING_TEXT, NOT_ANSWERING_TEXT } from './screenTexts';
import { Battlefield, Piles, SeatHeader } from './SeatArea';
import { autoPassShown } from './autoPass';
import { newArrivals, previewPlace, snapshotOf, trailPath, type Snapshot } from './trails';
import { StackSection } from './StackSection';
import { TurnRail } from './TurnRail';
import type { ForgeMode, ForgeSeat, ForgeTableSeat } from './types';

interface Props {
  client: ForgeClient;
  state: ForgeClientState;
  seats: readonly ForgeTableSeat[];
  localId: string;
  tableKey: string;
  mode: ForgeMode;
  backText: string;
  onBack(): void;
  /** The page's notice, shown at the end of the turn rail. */
  notice?: ReactNode;
}

const NO_LANDS: ReadonlySet<string> = new Set();
const media = (query: string) =>
  typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia(query).matches;
const narrow = () => media('(max-width: 767px)');

interface Trail {
  key: string;
  kind: 'attack' | 'block';
  end: { x: number; y: number };
  path: string;
}

/** The playing table: side panel, board with battlefields and hand, and the turn rail. */
export function ForgeMatchView({ client, state, seats, localId, tableKey, mode, backText, onBack, notice }: Props) {
  const view = state.view;
  const [inspected, setInspected] = useState('');
  const [preview, setPreview] = useState<{ name: string; left: number; top: number; width: number } | null>(null);
  const [openZone, setOpenZone] = useState<OpenZone | null>(null);
  const [arrivalCard, setArrivalCard] = useState<string | null>(null);
  const [echo, setEcho] = useState<string | null>(null);
  const [trails, setTrails] = useState<Trail[]>([]);
  const snapshot = useRef<Snapshot | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const inspector = useRef<HTMLElement>(null);
  const menuOpener = useRef<HTMLElement | null>(null);

  const board: BoardContext = { view, seats, localId, openZone, combatSource: client.combatSource() };
  const localPriority = isLocalPriority(view, localId);
  const marks = useMemo(() => combatMarks(view, seats), [view, seats]);
  const players = orderedSeats(view.players ?? [], seats);
  const duel = players.length === 2;

  // Land detection: one lookup per distinct name per change of the set; late answers are dropped.
  const names = battlefieldNames(view).join('\n');
  const lands: ReadonlySet<string> =
    useLoadEffect(() => {
      const list = names === '' ? [] : names.split('\n');
      return Promise.all(list.map((n) => lookupCard(n).catch(() => null))).then(
        (cards) => new Set(list.filter((_, i) => isLandType(cards[i]?.typeLine ?? ''))),
      );
    }, [names]).value ?? NO_LANDS;

  // New arrivals, the stack echo and combat trails, against the previous snapshot of this table.
  useEffect(() => {
    const next = snapshotOf(view, tableKey);
    const fresh = newArrivals(snapshot.current, next, view);
    snapshot.current = next;
    const still = media('(prefers-reduced-motion: reduce)');
    setArrivalCard(still ? null : fresh.card);
    if (still) return;
    if (fresh.stack) setEcho(fresh.stack);
    const box = root.current?.getBoundingClientRect();
    const centre = (selector: string) => {
      const el = root.current?.querySelector(selector);
      if (!el || !box) return null;
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2 - box.left, y: r.top + r.height / 2 - box.top + (root.current?.scrollTop ?? 0) };
    };
    const drawn: Trail[] = [];
    for (const pair of fresh.pairs) {
      const start = centre(`[data-card-id="${CSS.escape(pair.start)}"]`);
      const seatId = pair.toSeat ? (view.players ?? []).find((s) => s.forgeId === pair.end)?.id : undefined;
      const end = pair.toSeat
        ? seatId !== undefined
          ? centre(`[data-seat-section="${CSS.escape(seatId)}"]`)
          : null
        : centre(`[data-card-id="${CSS.escape(pair.end)}"]`);
      if (!start || !end) continue;
      const path = trailPath(start, end);
      if (path) drawn.push({ key: `${pair.key}|${Date.now()}`, kind: pair.kind, ...path });
    }
    if (drawn.length > 0) setTrails((list) => [...list, ...drawn]);
  }, [view, tableKey]);

  const scrollInspector = () => {
    if (narrow()) inspector.current?.scrollIntoView({ block: 'nearest' });
  };
  const inspect = useCallback((name: string, pinned = false) => {
    setInspected(name);
    if (pinned) {
      setPreview(null);
      if (narrow()) inspector.current?.scrollIntoView({ block: 'nearest' });
    }
  }, []);
  const showPreview = useCallback((name: string, element: HTMLElement, inHand: boolean) => {
    if (name === 'Face down' || !media('(min-width: 980px) and (hover: hover)')) return;
    const r = element.getBoundingClientRect();
    setPreview({ name, ...previewPlace(r, { width: window.innerWidth, height: window.innerHeight }, inHand) });
  }, []);
  const hidePreview = useCallback(() => setPreview(null), []);
  const run = (action: BoardAction) => {
    if (action.kind === 'choice') client.choose(action.choice);
    else client.toggleCombatSource(action.cardId);
  };
  useEffect(() => {
    if (state.cardMenu) setPreview(null);
  }, [state.cardMenu]);

  const toggleZone = (seatId: string, zone: OpenZone['zone']) => {
    const open = openZone?.seatId === seatId && openZone.zone === zone;
    setOpenZone(open ? null : { seatId, zone });
    if (!open) {
      const top = (view.players ?? []).find((s) => s.id === seatId)?.[zone].at(-1);
      if (top) setInspected(top.name);
      scrollInspector();
    }
  };

  const context: MatchContextValue = {
    client,
    state,
    board,
    seats,
    localPriority,
    marks,
    arrivalCard,
    inspect,
    showPreview,
    hidePreview,
    run,
    menuOpener,
  };
  const opponent = duel ? players[0] : undefined;
  const self = duel ? players[1] : undefined;
  const showCommand = !duel && mode !== 'cube';
  const hand = view.hand ?? [];
  const handHasActions = localPriority && hand.some((c) => cardActions(view, c.id).length > 0);
  const localTurn = view.activeSeat === localId && localId !== '';

  const summary = (seat: ForgeSeat) => (
    <section className="forge-section forge-summary" aria-label={`${seat.id === localId ? 'Your' : 'Opponent'} seat`}>
      <SeatHeader seat={seat} />
      <Piles seat={seat} showCommand={false} openZone={openZone} onToggle={(z) => toggleZone(seat.id, z)} />
    </section>
  );

  return (
    <MatchContext.Provider value={context}>
      <div
        ref={root}
        className={`forge-match${duel ? ' forge-match--duel' : ' forge-match--pod'} forge-match--${localTurn ? 'local' : 'opponent'}-turn`}
        data-turn={localTurn ? 'local' : 'opponent'}
        onScroll={hidePreview}
      >
        <aside className="forge-side" aria-label="Game tools" onScroll={hidePreview}>
          {opponent && <div className="forge-side__wide-only">{summary(opponent)}</div>}
          {state.error && (
            <p className="forge-error" role="alert">
              {state.error}
            </p>
          )}
          {state.notAnswering && (
            <p className="forge-quiet" role="alert">
              {NOT_ANSWERING_TEXT}
            </p>
          )}
          {state.leaving && (
            <p className="forge-quiet" role="status">
              {LEAVING_TEXT}
            </p>
          )}
          <StackSection echo={echo} />
          <HandRevealSection
            onInspect={(name) => {
              inspect(name, true);
              scrollInspector();
            }}
          />
          <VoteRevealSection />
          <CombatSection />
          <CommanderDamageSection />
          <section className="forge-section forge-inspector" aria-label="Card preview" ref={inspector}>
            <h3>Card preview</h3>
            {openZone && <ZonePanel zone={openZone} onClose={() => setOpenZone(null)} />}
            <Inspector name={inspected} />
          </section>
          <ConcessionPanel mode={mode} />
          <DecisionPanel />
          <CardMenu />
          <div className="forge-side__bottom">
            <PriorityBox />
            {autoPassShown(view, localId) && <AutoPassBox tableKey={tableKey} />}
            {self && <div className="forge-side__wide-only">{summary(self)}</div>}
          </div>
        </aside>
        <main className="forge-board" onScroll={hidePreview}>
          <div className={`forge-fields forge-fields--${players.length > 2 ? 'pod' : 'duel'}`}>
            {players.map((seat) => (
              <Battlefield
                key={seat.id}
                seat={seat}
                lands={lands}
                withHeader={!duel}
                showCommand={showCommand}
                openZone={openZone}
                onToggle={toggleZone}
              />
            ))}
          </div>
          <section className="forge-hand" id="forge-hand" aria-label="Your hand">
            <h3>
              Your hand <span className="forge-count">{hand.length}</span>
            </h3>
            {localPriority && (
              <p className="forge-hint">Click a marked card to act · Hover or right-click to inspect</p>
            )}
            <div className="forge-hand__row">
              {hand.map((c) => (
                <CardTile
                  key={c.id}
                  card={c}
                  place="hand"
                  dimmed={handHasActions && cardActions(view, c.id).length === 0}
                />
              ))}
            </div>
          </section>
        </main>
        <TurnRail backText={backText} onBack={onBack} tableKey={tableKey} notice={notice} />
        {preview && (
          <div
            className="forge-preview"
            aria-hidden="true"
            style={{ left: preview.left, top: preview.top, width: preview.width }}
          >
            <PreviewImage name={preview.name} />
          </div>
        )}
        {echo && (
          <div className="forge-echo" aria-hidden="true" onAnimationEnd={() => setEcho(null)}>
            <EchoPicture source={(view.stack ?? []).find((e) => e.id === echo)?.source} />
          </div>
        )}
        {trails.length > 0 && (
          <svg className="forge-trails" aria-hidden="true">
            {trails.map((t) => (
              <g
                key={t.key}
                className={`forge-trail forge-trail--${t.kind}`}
                onAnimationEnd={() => setTrails((list) => list.filter((x) => x.key !== t.key))}
              >
                <path d={t.path} pathLength={1} />
                <circle cx={t.end.x} cy={t.end.y} r={13} />
              </g>
            ))}
          </svg>
        )}
      </div>
    </MatchContext.Provider>
  );
}

function PreviewImage({ name }: { name: string }) {
  const card = watchCatalogCard(name);
  return card?.imageUrl ? <ServiceImage src={card.imageUrl} alt="" fallback={null} /> : null;
}

function EchoPicture({ source }: { source: string | undefined }) {
  return source ? <CardPicture name={source} /> : <span className="forge-echo__icon" />;
}
