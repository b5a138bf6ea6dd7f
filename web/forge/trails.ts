// Geometry and bookkeeping of what is new between two views: arrivals, the stack echo and the
// combat trails.
import type { ForgeGameView } from './types';

export interface Snapshot {
  tableKey: string;
  battlefield: string[];
  stack: string[];
  pairs: string[];
}

export interface CombatPair {
  key: string;
  kind: 'attack' | 'block';
  start: string;
  end: string;
  toSeat: boolean;
}

/** The attacks and blocks of the confirmed combat, each keyed by turn, kind, start, seat flag and end. */
export function combatPairs(view: ForgeGameView): CombatPair[] {
  const out: CombatPair[] = [];
  const turn = view.turn ?? 0;
  for (const entry of view.combat ?? []) {
    const toSeat = entry.defenderKind === 'player';
    out.push({
      key: `${turn}|attack|${entry.attacker}|${toSeat}|${entry.defender}`,
      kind: 'attack',
      start: entry.attacker,
      end: entry.defender,
      toSeat,
    });
    for (const blocker of entry.blockers) {
      out.push({
        key: `${turn}|block|${blocker}|false|${entry.attacker}`,
        kind: 'block',
        start: blocker,
        end: entry.attacker,
        toSeat: false,
      });
    }
  }
  return out;
}

export function snapshotOf(view: ForgeGameView, tableKey: string): Snapshot {
  return {
    tableKey,
    battlefield: (view.players ?? []).flatMap((s) => s.battlefield.map((c) => c.id)),
    stack: (view.stack ?? []).map((e) => e.id),
    pairs: combatPairs(view).map((p) => p.key),
  };
}

/** What is new since the previous snapshot of the same table: one battlefield card, one stack entry, at most one attack and one block. */
export function newArrivals(previous: Snapshot | null, next: Snapshot, view: ForgeGameView) {
  if (!previous || previous.tableKey !== next.tableKey) return { card: null, stack: null, pairs: [] as CombatPair[] };
  const card = next.battlefield.find((id) => !previous.battlefield.includes(id)) ?? null;
  const stack = next.stack.find((id) => !previous.stack.includes(id)) ?? null;
  const fresh = combatPairs(view).filter((p) => !previous.pairs.includes(p.key));
  const pairs = [fresh.find((p) => p.kind === 'attack'), fresh.find((p) => p.kind === 'block')].filter(
    (p): p is CombatPair => !!p,
  );
  return { card, stack, pairs };
}

/** A trail's end point and quadratic path between two centres, or null when they are under 20 px apart. */
export function trailPath(start: { x: number; y: number }, end: { x: number; y: number }) {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  const d = Math.hypot(dx, dy);
  if (d < 20) return null;
  const ex = end.x - (dx / d) * 12;
  const ey = end.y - (dy / d) * 12;
  const b = Math.min(42, d / 5);
  const mx = (start.x + ex) / 2 - (dy / d) * b;
  const my = (start.y + ey) / 2 + (dx / d) * b;
  const r = (n: number) => Math.round(n * 10) / 10;
  return { end: { x: r(ex), y: r(ey) }, path: `M ${r(start.x)} ${r(start.y)} Q ${r(mx)} ${r(my)} ${r(ex)} ${r(ey)}` };
}

/** The hover preview's place beside a card, in window coordinates. */
export function previewPlace(
  rect: { left: number; right: number; top: number; bottom: number },
  win: { width: number; height: number },
  inHand: boolean,
) {
  const width = Math.min(310, win.width * 0.22, win.height * 0.45);
  const height = width * 1.394;
  const left = rect.right + width + 22 < win.width ? rect.right + 12 : Math.max(10, rect.left - width - 12);
  let top: number;
  if (inHand && rect.top > height + 22) top = rect.top - height - 12;
  else top = Math.min(Math.max(10, (rect.top + rect.bottom) / 2 - height / 2), win.height - height - 10);
  return { left, top, width };
}
