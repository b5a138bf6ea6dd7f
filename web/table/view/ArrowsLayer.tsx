import { useEffect, useLayoutEffect, useState } from 'react';
import type { ArrowEnd, TableState } from '../types';
import { arrowCurve, type Point } from './arrowCurve';

/** The element drawn for an arrow's end: a card on screen (a card shell before a pile's top) or a player panel. */
export function endElement(end: ArrowEnd): Element | null {
  const value = CSS.escape(end.id);
  if (end.kind === 'player') return document.querySelector(`[data-player-target="${value}"]`);
  return document.querySelector(`.commander-card-shell[data-card-id="${value}"]`) ?? document.querySelector(`[data-card-id="${value}"]`);
}

export function elementCentre(element: Element): Point {
  const rect = element.getBoundingClientRect();
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
}

interface Line {
  id: string;
  path: string;
}

export interface PendingArrow {
  from: Point;
  to: Point;
}

interface Props {
  state: TableState;
  pending: PendingArrow | null;
}

/**
 * Arrows and attachment lines over the whole table, measured from the elements on screen after
 * every draw and again when the window is resized or anything scrolls. Only arrows take the pointer.
 */
export function ArrowsLayer({ state, pending }: Props) {
  const [, setTick] = useState(0);
  const [lines, setLines] = useState<{ arrows: Line[]; attachments: Line[] }>({ arrows: [], attachments: [] });

  useEffect(() => {
    const redraw = () => setTick((n) => n + 1);
    window.addEventListener('resize', redraw);
    window.addEventListener('scroll', redraw, true);
    return () => {
      window.removeEventListener('resize', redraw);
      window.removeEventListener('scroll', redraw, true);
    };
  }, []);

  useLayoutEffect(() => {
    const measure = (id: string, from: ArrowEnd, to: ArrowEnd): Line | null => {
      const a = endElement(from);
      const b = endElement(to);
      return a && b ? { id, path: arrowCurve(elementCentre(a), elementCentre(b)).path } : null;
    };
    const arrows = state.arrows.flatMap((arrow) => measure(arrow.id, arrow.from, arrow.to) ?? []);
    const attachments: Line[] = [];
    for (const card of Object.values(state.cards)) {
      if (card.attachedTo === null) continue;
      const a = endElement({ kind: 'card', id: card.id });
      const b = endElement({ kind: 'card', id: card.attachedTo });
      if (!a || !b) continue;
      const p = elementCentre(a);
      const q = elementCentre(b);
      attachments.push({ id: `attachment-${card.id}`, path: `M ${p.x} ${p.y} L ${q.x} ${q.y}` });
    }
    setLines((old) => (JSON.stringify(old) === JSON.stringify({ arrows, attachments }) ? old : { arrows, attachments }));
  });

  return (
    <svg className="table-arrows" aria-hidden="true">
      <defs>
        <marker id="quillmere-arrowhead" viewBox="0 0 10 10" markerWidth="10" markerHeight="10" markerUnits="strokeWidth" refX="8" refY="5" orient="auto">
          <path d="M 0 0 L 10 5 L 0 10 z" fill="#aa82ff" />
        </marker>
        <marker id="quillmere-arrowhead-pending" viewBox="0 0 10 10" markerWidth="10" markerHeight="10" markerUnits="strokeWidth" refX="8" refY="5" orient="auto">
          <path d="M 0 0 L 10 5 L 0 10 z" className="table-arrows__pending-head" />
        </marker>
      </defs>
      {lines.attachments.map((line) => (
        <path key={line.id} id={line.id} className="table-arrows__attachment" d={line.path} />
      ))}
      {lines.arrows.map((line) => (
        <g key={line.id} className="table-arrow">
          <path className="table-arrow__line" d={line.path} markerEnd="url(#quillmere-arrowhead)" />
          <path className="table-arrow__hit" d={line.path} data-arrow-id={line.id} />
        </g>
      ))}
      {pending && <path className="table-arrows__pending" d={arrowCurve(pending.from, pending.to).path} markerEnd="url(#quillmere-arrowhead-pending)" />}
    </svg>
  );
}
