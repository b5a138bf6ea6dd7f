export interface Point {
  x: number;
  y: number;
}

export interface ArrowCurve {
  start: Point;
  end: Point;
  control: Point;
  /** The quadratic path through the control point, for an SVG `d` attribute. */
  path: string;
}

/**
 * The bent path of an arrow from one end's centre to the other's: it leaves 18 px of room at the
 * start and 26 px at the end for the arrowhead, and bends to the left of its direction by a tenth
 * of its length, at most 55 px.
 */
export function arrowCurve(from: Point, to: Point): ArrowCurve {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.max(1, Math.hypot(dx, dy));
  const ux = dx / length;
  const uy = dy / length;
  const start = { x: from.x + ux * 18, y: from.y + uy * 18 };
  const end = { x: to.x - ux * 26, y: to.y - uy * 26 };
  const bend = Math.min(55, length * 0.1);
  const control = { x: (start.x + end.x) / 2 - uy * bend, y: (start.y + end.y) / 2 + ux * bend };
  const r = (n: number) => Math.round(n * 100) / 100;
  return {
    start,
    end,
    control,
    path: `M ${r(start.x)} ${r(start.y)} Q ${r(control.x)} ${r(control.y)} ${r(end.x)} ${r(end.y)}`,
  };
}

/**
 * The shortest distance from a point to the curve, measured along 24 straight pieces of it (close
 * to a tenth of a pixel for the bends an arrow takes).
 */
export function distanceToCurve(curve: Pick<ArrowCurve, 'start' | 'control' | 'end'>, point: Point): number {
  const { start: a, control: c, end: b } = curve;
  const at = (t: number): Point => {
    const u = 1 - t;
    return {
      x: u * u * a.x + 2 * u * t * c.x + t * t * b.x,
      y: u * u * a.y + 2 * u * t * c.y + t * t * b.y,
    };
  };
  let best = Infinity;
  let p = a;
  for (let i = 1; i <= 24; i += 1) {
    const q = at(i / 24);
    const dx = q.x - p.x;
    const dy = q.y - p.y;
    const lengthSquared = dx * dx + dy * dy;
    const t =
      lengthSquared === 0 ? 0 : Math.min(1, Math.max(0, ((point.x - p.x) * dx + (point.y - p.y) * dy) / lengthSquared));
    best = Math.min(best, Math.hypot(point.x - (p.x + t * dx), point.y - (p.y + t * dy)));
    p = q;
  }
  return best;
}
