import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { TableAction } from '../actions';
import { applyTableAction } from '../applyTableAction';
import { deepFreeze, seat } from '../fixtures';
import { HISTORY_GAP_TEXT, reconcileHistory, type HistoryEntry, type PendingAction } from './reconcileHistory';
import { createTableState } from '../setup';
import type { TableState } from '../types';

const start = deepFreeze(
  createTableState([seat('p1', ['Forest', 'Bear', 'Island'], { local: true }), seat('p2', ['Swamp', 'Knight'])], 20, 7),
);

// Actions whose order matters: tokens take their place in the cards map, log lines their ids.
const actions: TableAction[] = [
  { type: 'DRAW_CARD', playerId: 'p1', count: 2 },
  { type: 'CHANGE_LIFE', playerId: 'p2', delta: -3 },
  { type: 'CREATE_TOKEN', playerId: 'p1', idPrefix: 'token-a' },
  { type: 'CREATE_TOKEN', playerId: 'p2', idPrefix: 'token-b' },
  { type: 'CHAT_MESSAGE', playerId: 'p2', text: 'hi' },
  { type: 'NEXT_PHASE' },
  { type: 'CHANGE_LIFE', playerId: 'p1', delta: -1 },
  { type: 'TAP_CARD', cardId: 'token-a-0' },
];
const history: HistoryEntry[] = deepFreeze(
  actions.map((action, i) => ({ sequence: i + 1, clientActionId: `c${i + 1}`, action })),
);
const at = (...sequences: number[]) => sequences.map((s) => history[s - 1]);

/** The state after the first `count` entries, folded plainly. */
const upTo = (count: number): TableState => actions.slice(0, count).reduce(applyTableAction, start as TableState);

describe('reconcileHistory folding', () => {
  it.each([
    { name: 'entries in order', from: 0, entries: at(1, 2, 3), sequence: 3 },
    { name: 'entries out of order', from: 0, entries: at(3, 1, 2, 5, 4), sequence: 5 },
    { name: 'entries duplicated in one answer', from: 0, entries: at(1, 2, 2, 3, 1, 3), sequence: 3 },
    { name: 'entries already confirmed', from: 3, entries: at(1, 2, 3, 4, 5), sequence: 5 },
    { name: 'only entries already confirmed', from: 4, entries: at(2, 4), sequence: 4 },
    { name: 'an empty answer', from: 2, entries: [], sequence: 2 },
    {
      name: 'entries without a usable sequence ignored',
      from: 0,
      entries: [
        history[0],
        null,
        'x',
        { sequence: '2', clientActionId: 'c2', action: actions[1] },
        { sequence: 1.5 },
        history[1],
      ],
      sequence: 2,
    },
  ])('$name', ({ from, entries, sequence }) => {
    const result = reconcileHistory(upTo(from), from, [], entries);
    expect(result.sequence).toBe(sequence);
    expect(result.confirmed).toEqual(upTo(sequence));
    expect(result.shown).toBe(result.confirmed);
  });

  it('an empty answer keeps the very same confirmed state', () => {
    const confirmed = upTo(2);
    expect(reconcileHistory(confirmed, 2, [], []).confirmed).toBe(confirmed);
  });

  it.each([
    { name: '5 and 7 after 4, without 6', from: 4, entries: at(5, 7) },
    { name: 'the next entry missing', from: 4, entries: at(6) },
    { name: 'a gap at the very start', from: 0, entries: at(2, 3) },
    {
      name: 'the missing entry present only with a broken sequence',
      from: 4,
      entries: [history[4], { ...history[5], sequence: '6' }, history[6]],
    },
  ])('a gap fails and keeps nothing: $name', ({ from, entries }) => {
    const confirmed = deepFreeze(upTo(from));
    const pending: PendingAction[] = deepFreeze([{ clientActionId: 'c5', action: actions[4] }]);
    expect(() => reconcileHistory(confirmed, from, pending, entries)).toThrow(HISTORY_GAP_TEXT);
    expect(confirmed).toEqual(upTo(from));
    expect(pending).toHaveLength(1);
  });
});

describe('reconcileHistory with pending actions', () => {
  const own = (id: string, action: TableAction): PendingAction => ({ clientActionId: id, action });

  it('an own action that comes back leaves the pending list and is applied once', () => {
    const mine = own('c7', actions[6]);
    const before = upTo(6);
    const result = reconcileHistory(before, 6, [mine], at(7));
    expect(result.pending).toEqual([]);
    expect(result.shown.players.p1.life).toBe(19);
    expect(result.shown).toEqual(upTo(7));
  });

  it('keeps the pending actions not yet confirmed, in dispatch order, on top of the new confirmed state', () => {
    const mine = [
      own('c3', actions[2]),
      own('x1', { type: 'CHANGE_LIFE', playerId: 'p1', delta: -5 }),
      own('x2', { type: 'CHAT_MESSAGE', playerId: 'p1', text: 'gg' }),
    ];
    const result = reconcileHistory(upTo(0), 0, deepFreeze(mine), at(1, 2, 3));
    expect(result.pending.map((p) => p.clientActionId)).toEqual(['x1', 'x2']);
    expect(result.confirmed).toEqual(upTo(3));
    expect(result.shown).toEqual(applyTableAction(applyTableAction(upTo(3), mine[1].action), mine[2].action));
    expect(result.shown.log.at(-1)?.message).toContain('gg');
  });

  it('any chunking of one history, with repeats and shuffles inside answers, folds to the same state', () => {
    const whole = reconcileHistory(start, 0, [], history);
    fc.assert(
      fc.property(
        fc.array(fc.integer({ min: 1, max: actions.length }), { maxLength: 6 }),
        fc.infiniteStream(fc.integer({ min: 0, max: 1_000 })),
        (cuts, noise) => {
          const bounds = [...new Set([0, ...cuts, actions.length])].sort((a, b) => a - b);
          let confirmed: TableState = start;
          let sequence = 0;
          for (let i = 1; i < bounds.length; i += 1) {
            const chunk = history.slice(bounds[i - 1], bounds[i]);
            // Repeat an already-folded entry and shuffle the answer, as a retried poll may.
            const answer = [...chunk, ...(sequence > 0 ? [history[sequence - 1]] : [])];
            answer.sort(() => (noise.next().value % 3) - 1);
            ({ confirmed, sequence } = reconcileHistory(confirmed, sequence, [], answer));
          }
          expect(sequence).toBe(actions.length);
          expect(confirmed).toEqual(whole.confirmed);
          expect(JSON.stringify(confirmed)).toBe(JSON.stringify(whole.confirmed));
        },
      ),
      { numRuns: 200 },
    );
  });
});
