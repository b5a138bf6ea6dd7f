import { distanceToCurve, type ArrowCurve, type Point } from './arrowCurve';

/** Half the width of the band along an arrow that takes its right-click and its hover. */
export const ARROW_BAND = 9;

/**
 * Which drawn arrow lies under a point, found from the curves themselves rather than by the
 * browser's hit testing: the arrows layer takes no pointer input, so every press but an arrow's own
 * right-click reaches the control under it. The layer hands in the curves it draws; the pointer
 * layer asks for the arrow under the pointer and tells which one it hovers.
 */
export interface ArrowHits {
  set(arrows: readonly { id: string; curve: ArrowCurve }[]): void;
  /** The arrow drawn on top at the point, or null. */
  at(point: Point): string | null;
  /** Marks the arrow under the point as hovered (or none), telling the listeners only on a change. */
  hover(point: Point | null): void;
  hovered(): string | null;
  subscribe(listener: () => void): () => void;
}

export function createArrowHits(): ArrowHits {
  let arrows: readonly { id: string; curve: ArrowCurve }[] = [];
  let hovered: string | null = null;
  const listeners = new Set<() => void>();
  const at = (point: Point) => {
    for (let i = arrows.length - 1; i >= 0; i -= 1)
      if (distanceToCurve(arrows[i].curve, point) <= ARROW_BAND) return arrows[i].id;
    return null;
  };
  const setHovered = (id: string | null) => {
    if (id === hovered) return;
    hovered = id;
    listeners.forEach((listener) => listener());
  };
  return {
    set: (next) => {
      arrows = next;
      if (hovered !== null && !next.some((arrow) => arrow.id === hovered)) setHovered(null);
    },
    at,
    hover: (point) => setHovered(point && arrows.length > 0 ? at(point) : null),
    hovered: () => hovered,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
