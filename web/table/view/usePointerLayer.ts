import { useRef, useState, type MouseEvent, type PointerEvent } from 'react';
import type { TableAction } from '../actions';
import type { ArrowEnd, TableCard, TableState, Zone } from '../types';
import { zoneCards } from '../zones';
import { elementCentre, type PendingArrow } from './ArrowsLayer';
import { castsThroughStack } from './derived';
import { battlefieldDropActions, cardsInMarquee, zoneDropActions, type Rect } from './dropPlacement';

const DRAG_THRESHOLD = 4;
const ARROW_THRESHOLD = 5;
const CLICK_GUARD_MS = 120;
const MENU_GUARD_MS = 180;
const DROP_ZONES: ReadonlySet<string> = new Set([
  'library',
  'hand',
  'battlefield',
  'graveyard',
  'exile',
  'commander',
  'stack',
]);
const OWN_BATTLEFIELD = '.commander-battlefield--own';

interface Point {
  x: number;
  y: number;
}

type Gesture =
  | {
      kind: 'drag';
      pointerId: number;
      cardId: string;
      ids: string[];
      start: Point;
      offset: Point;
      size: { width: number; height: number };
      started: boolean;
    }
  | { kind: 'arrow'; pointerId: number; from: ArrowEnd; element: Element; start: Point; started: boolean }
  | { kind: 'marquee'; pointerId: number; start: Point };

/** What the screen draws for the gesture in progress. */
export interface GestureView {
  drag: { card: TableCard; ids: string[]; left: number; top: number; width: number; height: number } | null;
  dropZone: Zone | null;
  arrow: PendingArrow | null;
  marquee: Rect | null;
}

const NO_GESTURE: GestureView = { drag: null, dropZone: null, arrow: null, marquee: null };

export interface PointerLayerOptions {
  state(): TableState;
  dispatch(action: TableAction): void;
  selection(): ReadonlySet<string>;
  setSelection(ids: ReadonlySet<string>): void;
  /** Right button released on a card (pinned first) or an own zone, with no gesture and no guard running. */
  openCardMenu(cardId: string, x: number, y: number): void;
  openZoneMenu(zone: 'library' | 'hand' | 'graveyard' | 'exile', x: number, y: number): void;
  closeMenus(): void;
  /** The arrow drawn under a point, and the one hovered; the arrows layer itself takes no pointer input. */
  arrowAt(point: Point): string | null;
  hoverArrow(point: Point | null): void;
  newArrowId(): string;
  now(): number;
}

const cardOf = (state: TableState, id: string | undefined) =>
  id !== undefined && Object.hasOwn(state.cards, id) ? state.cards[id] : undefined;

/** The end of an arrow under an element: a card or a player panel. */
function endAt(target: Element | null): { end: ArrowEnd; element: Element } | null {
  const card = target?.closest<HTMLElement>('[data-card-id]');
  if (card?.dataset.cardId) return { end: { kind: 'card', id: card.dataset.cardId }, element: card };
  const player = target?.closest<HTMLElement>('[data-player-target]');
  if (player?.dataset.playerTarget)
    return { end: { kind: 'player', id: player.dataset.playerTarget }, element: player };
  return null;
}

function dropZoneAt(x: number, y: number): Zone | null {
  const zone = document.elementFromPoint(x, y)?.closest<HTMLElement>('[data-drop-zone]')?.dataset.dropZone;
  return zone !== undefined && DROP_ZONES.has(zone) ? (zone as Zone) : null;
}

const rectOf = (a: Point, b: Point): Rect => ({
  left: Math.min(a.x, b.x),
  top: Math.min(a.y, b.y),
  width: Math.abs(a.x - b.x),
  height: Math.abs(a.y - b.y),
});
const farther = (a: Point, b: Point, limit: number) => Math.hypot(a.x - b.x, a.y - b.y) > limit;

/**
 * Drops the text selection a card drag may draw: a press on a card can start one in the engine,
 * and it grows over every label the card passes. A text field keeps its own selection.
 */
function clearDragSelection(): void {
  const active = document.activeElement;
  if (active instanceof HTMLInputElement || active instanceof HTMLTextAreaElement) return;
  if (active instanceof HTMLElement && active.isContentEditable) return;
  document.getSelection()?.removeAllRanges();
}

/**
 * The table's pointer gestures on the screen element: dragging cards, the rubber band, right-drag
 * arrows, and the card and zone menus on right-button release. Gestures are kept in a ref; only
 * what must be drawn goes into state.
 */
export function usePointerLayer(options: PointerLayerOptions) {
  const opts = useRef(options);
  opts.current = options;
  const gesture = useRef<Gesture | null>(null);
  const clickGuard = useRef(0);
  const menuGuard = useRef(0);
  const [view, setView] = useState<GestureView>(NO_GESTURE);

  const capture = (event: PointerEvent) => {
    try {
      (event.currentTarget as Element).setPointerCapture(event.pointerId);
    } catch {
      // The pointer may already be gone; the gesture then ends with its cancel.
    }
  };

  const onPointerDown = (event: PointerEvent) => {
    const target = event.target as Element;
    if (target.closest('.card-context-menu, .game-prompt-backdrop, .artwork-picker')) return;
    opts.current.closeMenus();
    const point = { x: event.clientX, y: event.clientY };
    // The right button on an arrow belongs to the arrow (its release removes it); any other press
    // goes to what lies under the arrow.
    if (gesture.current || (event.button === 2 && opts.current.arrowAt(point) !== null)) return;
    const state = opts.current.state();
    const me = state.localPlayerId;

    if (event.button === 0) {
      const element =
        target.closest<HTMLElement>('[data-drag-card-id]') ?? target.closest<HTMLElement>('[data-card-id]');
      const id = element?.dataset.dragCardId ?? element?.dataset.cardId;
      const card = cardOf(state, id);
      if (element && card && card.controllerId === me && !element.classList.contains('preview-only')) {
        let ids = [card.id];
        if (card.zone === 'battlefield') {
          const selected = opts.current.selection();
          if (selected.has(card.id))
            ids = zoneCards(state, me, 'battlefield')
              .filter((c) => selected.has(c.id))
              .map((c) => c.id);
          else opts.current.setSelection(new Set([card.id]));
        }
        const rect = element.getBoundingClientRect();
        gesture.current = {
          kind: 'drag',
          pointerId: event.pointerId,
          cardId: card.id,
          ids,
          start: point,
          offset: { x: point.x - (rect.left + rect.width / 2), y: point.y - (rect.top + rect.height / 2) },
          size: { width: rect.width, height: rect.height },
          started: false,
        };
        return;
      }
    }
    if (
      (event.button === 0 || event.button === 2) &&
      target.closest(OWN_BATTLEFIELD) &&
      !target.closest('[data-card-id], [data-player-target]')
    ) {
      gesture.current = { kind: 'marquee', pointerId: event.pointerId, start: point };
      opts.current.setSelection(new Set());
      capture(event);
      setView({ ...NO_GESTURE, marquee: rectOf(point, point) });
      return;
    }
    if (event.button === 2) {
      const end = endAt(target);
      if (end)
        gesture.current = {
          kind: 'arrow',
          pointerId: event.pointerId,
          from: end.end,
          element: end.element,
          start: point,
          started: false,
        };
    }
  };

  const onPointerMove = (event: PointerEvent) => {
    const g = gesture.current;
    const point = { x: event.clientX, y: event.clientY };
    opts.current.hoverArrow(g ? null : point);
    if (!g || g.pointerId !== event.pointerId) return;
    if (g.kind === 'drag') {
      if (!g.started) {
        if (!farther(point, g.start, DRAG_THRESHOLD)) return;
        g.started = true;
        capture(event);
        clearDragSelection();
        opts.current.closeMenus();
      }
      const card = cardOf(opts.current.state(), g.cardId);
      if (!card) return;
      setView({
        ...NO_GESTURE,
        drag: {
          card,
          ids: g.ids,
          left: point.x - g.offset.x - g.size.width / 2,
          top: point.y - g.offset.y - g.size.height / 2,
          width: g.size.width,
          height: g.size.height,
        },
        dropZone: dropZoneAt(point.x, point.y),
      });
    } else if (g.kind === 'arrow') {
      if (!g.started) {
        if (!farther(point, g.start, ARROW_THRESHOLD)) return;
        g.started = true;
        capture(event);
      }
      setView({ ...NO_GESTURE, arrow: { from: elementCentre(g.element), to: point } });
    } else {
      setView({ ...NO_GESTURE, marquee: rectOf(g.start, point) });
    }
  };

  const drop = (g: Extract<Gesture, { kind: 'drag' }>, point: Point) => {
    const o = opts.current;
    const state = o.state();
    const zone = dropZoneAt(point.x, point.y);
    const dragged = g.ids.flatMap((id) => cardOf(state, id) ?? []);
    const grabbed = cardOf(state, g.cardId);
    o.setSelection(new Set());
    if (!zone || !grabbed || dragged.length === 0) return;
    let actions: TableAction[];
    if (zone === 'battlefield' && castsThroughStack(state, grabbed)) {
      actions = [{ type: 'MOVE_CARD', cardId: grabbed.id, zone: 'stack', manaCost: grabbed.manaCost }];
    } else if (zone === 'battlefield') {
      const field = document.querySelector(OWN_BATTLEFIELD);
      if (!field) return;
      // Cards are placed in percent of the area inside the battlefield's border.
      const b = field.getBoundingClientRect();
      actions = battlefieldDropActions({
        battlefield: {
          left: b.left + field.clientLeft,
          top: b.top + field.clientTop,
          width: field.clientWidth,
          height: field.clientHeight,
        },
        cardSize: g.size,
        centre: { x: point.x - g.offset.x, y: point.y - g.offset.y },
        grabbed,
        dragged,
        ownBattlefield: zoneCards(state, state.localPlayerId, 'battlefield'),
      });
    } else {
      actions = zoneDropActions(state, zone, dragged);
    }
    actions.forEach((action) => o.dispatch(action));
  };

  const finishMarquee = (g: Extract<Gesture, { kind: 'marquee' }>, point: Point) => {
    const state = opts.current.state();
    const cards = [
      ...document.querySelectorAll<HTMLElement>(`${OWN_BATTLEFIELD} .commander-card-shell[data-card-id]`),
    ].flatMap((element) => {
      const card = cardOf(state, element.dataset.cardId);
      if (!card || card.controllerId !== state.localPlayerId || card.zone !== 'battlefield') return [];
      const r = element.getBoundingClientRect();
      return [{ id: card.id, rect: { left: r.left, top: r.top, width: r.width, height: r.height } }];
    });
    opts.current.setSelection(new Set(cardsInMarquee(rectOf(g.start, point), cards)));
  };

  const onPointerUp = (event: PointerEvent) => {
    const g = gesture.current;
    const point = { x: event.clientX, y: event.clientY };
    const now = opts.current.now();
    let consumed = false;
    if (g && g.pointerId === event.pointerId) {
      gesture.current = null;
      setView(NO_GESTURE);
      if (g.kind === 'drag' && g.started) {
        clickGuard.current = now + CLICK_GUARD_MS;
        clearDragSelection();
        drop(g, point);
        consumed = true;
      } else if (g.kind === 'arrow' && g.started) {
        menuGuard.current = now + MENU_GUARD_MS;
        const under = endAt(document.elementFromPoint(point.x, point.y));
        if (under && (under.end.kind !== g.from.kind || under.end.id !== g.from.id)) {
          opts.current.dispatch({
            type: 'ADD_ARROW',
            arrow: { id: opts.current.newArrowId(), from: g.from, to: under.end },
          });
        }
        consumed = true;
      } else if (g.kind === 'marquee') {
        menuGuard.current = now + MENU_GUARD_MS;
        finishMarquee(g, point);
        consumed = true;
      }
    }
    if (consumed || event.button !== 2) return;
    const target = event.target as Element;
    const arrowId = opts.current.arrowAt(point);
    if (arrowId !== null) {
      opts.current.dispatch({ type: 'REMOVE_ARROW', arrowId });
      return;
    }
    if (now < menuGuard.current) return;
    const pile = target.closest<HTMLElement>('.zone-pile[data-drop-zone]');
    const pileZone = pile?.dataset.dropZone;
    if (pileZone === 'library' || pileZone === 'graveyard' || pileZone === 'exile') {
      opts.current.openZoneMenu(pileZone, point.x, point.y);
      return;
    }
    const card = target.closest<HTMLElement>('.commander-card-shell[data-card-id]');
    if (card?.dataset.cardId && (!card.classList.contains('preview-only') || card.closest('.command-zone--opponent'))) {
      opts.current.openCardMenu(card.dataset.cardId, point.x, point.y);
      return;
    }
    if (target.closest('.hand-row')) opts.current.openZoneMenu('hand', point.x, point.y);
  };

  const onPointerCancel = (event: PointerEvent) => {
    if (gesture.current?.pointerId !== event.pointerId) return;
    if (gesture.current.kind === 'drag' && gesture.current.started) clearDragSelection();
    gesture.current = null;
    setView(NO_GESTURE);
  };

  /** Clicks on cards and piles right after a drag belong to the drag. */
  const onClickCapture = (event: MouseEvent) => {
    if (opts.current.now() < clickGuard.current && (event.target as Element).closest('[data-card-id], .zone-pile')) {
      event.stopPropagation();
      event.preventDefault();
    }
  };

  return { view, onPointerDown, onPointerMove, onPointerUp, onPointerCancel, onClickCapture };
}
