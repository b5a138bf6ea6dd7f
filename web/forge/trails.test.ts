import { describe, expect, it } from 'vitest';
import { viewWith } from './fixtures';
import { newArrivals, previewPlace, snapshotOf, trailPath } from './trails';

describe('arrivals and trails', () => {
  const before = viewWith({ stack: [] });
  const after = viewWith({
    stack: [{ id: 's9', description: 'x' }],
    combat: [
      { attacker: '10', defender: '2', defenderKind: 'player', blockers: ['41'], blocked: true },
      { attacker: '11', defender: '2', defenderKind: 'player', blockers: [], blocked: false },
    ],
  });
  after.players![0].battlefield.push({ ...after.players![0].battlefield[0], id: '12' });

  it('marks nothing on the first view of a table, and one of each kind afterwards', () => {
    expect(newArrivals(null, snapshotOf(after, 'k'), after)).toEqual({ card: null, stack: null, pairs: [] });
    expect(newArrivals(snapshotOf(before, 'other'), snapshotOf(after, 'k'), after).card).toBeNull();
    const fresh = newArrivals(snapshotOf(before, 'k'), snapshotOf(after, 'k'), after);
    expect(fresh.card).toBe('12');
    expect(fresh.stack).toBe('s9');
    // two new attacks draw one attack trail
    expect(fresh.pairs.map((p) => `${p.kind}:${p.start}`)).toEqual(['attack:10', 'block:41']);
    expect(newArrivals(snapshotOf(after, 'k'), snapshotOf(after, 'k'), after).pairs).toEqual([]);
  });

  it('bends the trail and stops short of the end; skips close pairs', () => {
    expect(trailPath({ x: 0, y: 0 }, { x: 100, y: 0 })).toEqual({ end: { x: 88, y: 0 }, path: 'M 0 0 Q 44 20 88 0' });
    expect(trailPath({ x: 0, y: 0 }, { x: 10, y: 10 })).toBeNull();
  });

  it('places the hover preview right of the card, else left; above a hand card when there is room', () => {
    const win = { width: 1600, height: 1000 };
    expect(previewPlace({ left: 100, right: 200, top: 400, bottom: 500 }, win, false)).toMatchObject({
      left: 212,
      width: 310,
    });
    expect(previewPlace({ left: 1400, right: 1500, top: 400, bottom: 500 }, win, false).left).toBe(1078);
    expect(previewPlace({ left: 100, right: 200, top: 900, bottom: 990 }, win, true).top).toBeCloseTo(
      900 - 310 * 1.394 - 12,
    );
  });
});
