// Folding a game's history with pending actions beside the bare reducer fold of the same actions.
// Run: cd web && npx vitest bench --run --config vitest.bench.config.ts
// Goals: the whole-history fold with 0, 5 or 20 pending actions within 1.3x of the bare fold
// (p50 against p50); one poll answer of 10 new entries on a 5,000-entry table under 2 ms.
import { bench, describe } from 'vitest';
import type { TableAction } from '../../web/table/actions';
import { applyTableAction } from '../../web/table/applyTableAction';
import { reconcileHistory, type HistoryEntry, type PendingAction } from '../../web/table/sync/reconcileHistory';
import type { TableState } from '../../web/table/types';
import { midGame, realisticHistory } from './tableHistory';

const LENGTH = 5000;
const table = midGame();
// 20 more than the history for the pending actions, then 10 for the poll answer.
const stream = realisticHistory(table, LENGTH + 30);
const actions = stream.slice(0, LENGTH);
const entries: HistoryEntry[] = actions.map((action, i) => ({ sequence: i + 1, clientActionId: `other-${i}`, action }));
const pendingOf = (count: number): PendingAction[] =>
  stream.slice(LENGTH, LENGTH + count).map((action, i) => ({ clientActionId: `own-${i}`, action }));
const pendingLists = [0, 5, 20].map((count) => ({ count, pending: pendingOf(count) }));

const bareFold = () => actions.reduce(applyTableAction, table);
const syncFold = (pending: PendingAction[]) => reconcileHistory(table, 0, pending, entries);

// One poll answer on a table that has folded the whole history, with 5 own actions pending.
const confirmed = bareFold();
const answer: HistoryEntry[] = stream
  .slice(LENGTH + 20, LENGTH + 30)
  .map((action, i) => ({ sequence: LENGTH + 1 + i, clientActionId: `other-${LENGTH + i}`, action }));
const answerActions = answer.map((entry) => entry.action as TableAction);
const pollPending = pendingOf(5);

const percentile = (samples: number[], p: number) => {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
const time = (run: () => unknown) => {
  const t0 = performance.now();
  run();
  return performance.now() - t0;
};

/** Runs the variants in turn, round after round, starting each round at the next one. */
function alternate(variants: { name: string; run: () => unknown }[], rounds: number): Map<string, number[]> {
  const samples = new Map(variants.map((v) => [v.name, [] as number[]]));
  for (let round = 0; round < rounds; round += 1) {
    for (let k = 0; k < variants.length; k += 1) {
      const variant = variants[(round + k) % variants.length];
      samples.get(variant.name)!.push(time(variant.run));
    }
  }
  return samples;
}

{
  // Warm both paths before measuring.
  for (let i = 0; i < 3; i += 1) {
    bareFold();
    syncFold(pendingLists[2].pending);
  }
  const folds = alternate(
    [
      { name: 'bare fold', run: bareFold },
      ...pendingLists.map(({ count, pending }) => ({
        name: `reconcileHistory, ${count} pending`,
        run: () => syncFold(pending),
      })),
    ],
    30,
  );
  const floor = percentile(folds.get('bare fold')!, 50);
  console.log(`fold of ${LENGTH} history entries, 30 alternating rounds (ms):`);
  for (const [name, samples] of folds) {
    const p50 = percentile(samples, 50);
    console.log(
      `  ${name.padEnd(28)} p50 ${p50.toFixed(1).padStart(6)}  p99 ${percentile(samples, 99).toFixed(1).padStart(6)}  ` +
        `${(p50 / floor).toFixed(2)}x of the bare fold (goal <= 1.30)`,
    );
  }

  const polls = alternate(
    [
      { name: 'bare 10 actions', run: () => answerActions.reduce(applyTableAction, confirmed) },
      { name: 'reconcileHistory, 5 pending', run: () => reconcileHistory(confirmed, LENGTH, pollPending, answer) },
    ],
    2000,
  );
  console.log(`one poll answer of 10 new entries at sequence ${LENGTH}, 2,000 alternating rounds (ms):`);
  for (const [name, samples] of polls) {
    console.log(
      `  ${name.padEnd(28)} p50 ${percentile(samples, 50).toFixed(3)}  p99 ${percentile(samples, 99).toFixed(3)}  (goal < 2)`,
    );
  }
}

describe(`folding ${LENGTH} history entries`, () => {
  bench('applyTableAction alone', () => void bareFold(), { iterations: 10 });
  for (const { count, pending } of pendingLists) {
    bench(`reconcileHistory, ${count} pending`, () => void syncFold(pending), { iterations: 10 });
  }
});

describe(`one poll answer of 10 entries at sequence ${LENGTH}`, () => {
  bench('applyTableAction alone', () => void answerActions.reduce(applyTableAction, confirmed as TableState));
  bench('reconcileHistory, 5 pending', () => void reconcileHistory(confirmed, LENGTH, pollPending, answer));
});
