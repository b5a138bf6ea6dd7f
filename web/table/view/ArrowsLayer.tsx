import { memo, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { cardList } from '../cardIndex';
import type { ArrowEnd, TableState } from '../types';
import { arrowCurve, type ArrowCurve, type Point } from './arrowCurve';
import type { ArrowHits } from './arrowHits';

/** The first element in document order carrying each value of an attribute. */
function firstByAttribute(selector: string, attribute: string): Map<string, Element> {
  const found = new Map<string, Element>();
  for (const element of document.querySelectorAll(selector)) {
    const value = element.getAttribute(attribute);
    if (value !== null && !found.has(value)) found.set(value, element);
  }
  return found;
}

/**
 * Finds the element drawn for an arrow's end: a card on screen (a card shell before a pile's top)
 * or a player panel. Each kind of end is looked up in one pass over the page, not once per end.
 */
function endFinder(): (end: ArrowEnd) => Element | null {
  let shells: Map<string, Element> | undefined;
  let cards: Map<string, Element> | undefined;
  let players: Map<string, Element> | undefined;
  return (end) => {
    if (end.kind === 'player')
      return (players ??= firstByAttribute('[data-player-target]', 'data-player-target')).get(end.id) ?? null;
    shells ??= firstByAttribute('.commander-card-shell[data-card-id]', 'data-card-id');
    return shells.get(end.id) ?? (cards ??= firstByAttribute('[data-card-id]', 'data-card-id')).get(end.id) ?? null;
  };
}

export function elementCentre(element: Element): Point {
  const rect = element.getBoundingClientRect();
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
}

interface Line {
  id: string;
  path: string;
}

const sameLines = (a: readonly Line[], b: readonly Line[]) =>
  a.length === b.length && a.every((line, i) => line.id === b[i].id && line.path === b[i].path);

export interface PendingArrow {
  from: Point;
  to: Point;
}

interface Props {
  state: TableState;
  pending: PendingArrow | null;
  /** Anything else drawn over the table that may hold an arrow's end (the zone viewer). */
  overlay?: unknown;
  /** Told the curves drawn, for the pointer layer to find the arrow under the pointer. */
  hits: ArrowHits;
}

/** What, besides the window, can move an end when its size changes: the table's areas and boards. */
const SIZED_AREAS =
  '.shared-center, .commander-table, .commander-board, .player-hud, .zone-column, .commander-battlefield, .hand-row, .commander-sidebar';

/**
 * Arrows and attachment lines over the whole table, measured from the elements on screen whenever
 * the state, the arrow being drawn or the overlay changes, when anything scrolls, and whenever the
 * window or one of the table's areas changes size (fullscreen, a resized window, a scroll bar that
 * comes or goes). The ends are read in the next frame once the browser has laid the page out
 * (where there is no ResizeObserver, at once), and a draw for anything else (a pinned preview, a
 * selection) leaves the layer alone. The layer takes no pointer input: the pointer layer finds an
 * arrow under the pointer from the curves handed to `hits`.
 */
export const ArrowsLayer = memo(function ArrowsLayer({ state, pending, overlay, hits }: Props) {
  const [tick, setTick] = useState(0);
  const [lines, setLines] = useState<{ arrows: Line[]; attachments: Line[] }>({ arrows: [], attachments: [] });
  const linesRef = useRef(lines);
  linesRef.current = lines;
  const svgRef = useRef<SVGSVGElement>(null);
  const measureRef = useRef<(() => void) | null>(null);

  useEffect(() => {
    const redraw = () => setTick((n) => n + 1);
    window.addEventListener('scroll', redraw, true);
    const svg = svgRef.current;
    if (typeof ResizeObserver === 'undefined' || svg === null) {
      window.addEventListener('resize', redraw);
      return () => {
        window.removeEventListener('scroll', redraw, true);
        window.removeEventListener('resize', redraw);
      };
    }
    // A size observer reports after the browser's layout of the frame in which the size changed,
    // whatever changed it, so the ends are read once they have settled and the lines are drawn in
    // that same frame. The layer covers the window, so its own size is the window's.
    const observer = new ResizeObserver(() => flushSync(() => measureRef.current?.()));
    observer.observe(svg);
    svg.parentElement?.querySelectorAll(SIZED_AREAS).forEach((area) => observer.observe(area));
    return () => {
      window.removeEventListener('scroll', redraw, true);
      observer.disconnect();
    };
  }, []);

  // Hovering lightens an arrow by its class alone, with no draw of the layer.
  useEffect(() => {
    const svg = svgRef.current;
    if (svg === null) return;
    const mark = () => {
      const id = hits.hovered();
      for (const line of svg.querySelectorAll<SVGPathElement>('.table-arrow__line[data-arrow-id]'))
        line.classList.toggle('is-hovered', line.dataset.arrowId === id);
    };
    mark();
    return hits.subscribe(mark);
  }, [hits, lines]);

  useLayoutEffect(() => {
    const measure = () => {
      const endElement = endFinder();
      const centres = new Map<Element, Point>();
      const centreOf = (element: Element) => {
        let centre = centres.get(element);
        if (!centre) centres.set(element, (centre = elementCentre(element)));
        return centre;
      };
      const ends = (from: ArrowEnd, to: ArrowEnd): [Point, Point] | null => {
        const a = endElement(from);
        const b = endElement(to);
        return a && b ? [centreOf(a), centreOf(b)] : null;
      };
      const arrows: Line[] = [];
      const curves: { id: string; curve: ArrowCurve }[] = [];
      for (const arrow of state.arrows) {
        const at = ends(arrow.from, arrow.to);
        if (!at) continue;
        const curve = arrowCurve(at[0], at[1]);
        arrows.push({ id: arrow.id, path: curve.path });
        curves.push({ id: arrow.id, curve });
      }
      hits.set(curves);
      const attachments: Line[] = [];
      for (const card of cardList(state.cards)) {
        if (card.attachedTo === null) continue;
        const at = ends({ kind: 'card', id: card.id }, { kind: 'card', id: card.attachedTo });
        if (at)
          attachments.push({
            id: `attachment-${card.id}`,
            path: `M ${at[0].x} ${at[0].y} L ${at[1].x} ${at[1].y}`,
          });
      }
      // Lines drawn as they are ask React for nothing (a size change that moves no end).
      const drawn = linesRef.current;
      if (sameLines(drawn.arrows, arrows) && sameLines(drawn.attachments, attachments)) return;
      setLines({ arrows, attachments });
    };
    measureRef.current = measure;
    const svg = svgRef.current;
    if (typeof ResizeObserver === 'undefined' || svg === null) {
      measure();
      return;
    }
    // A newly observed element is reported in the next frame, after the browser has laid the page
    // out and before it paints: the ends are read there without forcing a layout inside the input's
    // task, and the lines are drawn in that same frame.
    const observer = new ResizeObserver(() => {
      observer.disconnect();
      flushSync(measure);
    });
    observer.observe(svg);
    return () => observer.disconnect();
    // Measured again only for what can move an end; the redraw of its own lines needs no measuring.
  }, [state, pending, overlay, tick, hits]);

  return (
    <svg ref={svgRef} className="table-arrows" aria-hidden="true">
      <defs>
        <marker
          id="quillmere-arrowhead"
          viewBox="0 0 10 10"
          markerWidth="10"
          markerHeight="10"
          markerUnits="strokeWidth"
          refX="8"
          refY="5"
          orient="auto"
        >
          <path d="M 0 0 L 10 5 L 0 10 z" fill="#aa82ff" />
        </marker>
        <marker
          id="quillmere-arrowhead-pending"
          viewBox="0 0 10 10"
          markerWidth="10"
          markerHeight="10"
          markerUnits="strokeWidth"
          refX="8"
          refY="5"
          orient="auto"
        >
          <path d="M 0 0 L 10 5 L 0 10 z" className="table-arrows__pending-head" />
        </marker>
      </defs>
      {lines.attachments.map((line) => (
        <path key={line.id} id={line.id} className="table-arrows__attachment" d={line.path} />
      ))}
      {lines.arrows.map((line) => (
        <path
          key={line.id}
          className="table-arrow__line"
          d={line.path}
          data-arrow-id={line.id}
          markerEnd="url(#quillmere-arrowhead)"
        />
      ))}
      {pending && (
        <path
          className="table-arrows__pending"
          d={arrowCurve(pending.from, pending.to).path}
          markerEnd="url(#quillmere-arrowhead-pending)"
        />
      )}
    </svg>
  );
});
