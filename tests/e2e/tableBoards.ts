// Where the four boards of a local game sit, checked the same way in Chromium and in the window.
import { expect } from 'vitest';

export interface BoardRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Three opponents in seat order along the top and at the bottom left, the own board at the bottom
 *  right, all inside the viewport. */
export function expectQuadrants(rects: readonly BoardRect[], viewport: { width: number; height: number }): void {
  expect(rects).toHaveLength(4);
  const [first, second, third, own] = rects;
  expect(first.x).toBeLessThan(second.x);
  expect(first.y).toBeCloseTo(second.y, 0);
  expect(third.y).toBeGreaterThan(first.y + first.height - 1);
  expect(own.x).toBeCloseTo(second.x, 0);
  expect(own.y).toBeCloseTo(third.y, 0);
  expect(own.x + own.width).toBeLessThanOrEqual(viewport.width);
  expect(own.y + own.height).toBeLessThanOrEqual(viewport.height);
}
