import { describe, expect, it } from 'vitest';
import { applyTableAction } from './applyTableAction';
import { lastLog, tableWith } from './fixtures';
import { PHASES } from './types';

const table = tableWith({ p1: { hand: ['Bolt'] }, p2: {}, p3: {}, p4: {} });

describe('turn structure', () => {
  it.each(PHASES.slice(0, -1).map((phase, i) => ({ phase, after: PHASES[i + 1] })))(
    'NEXT_PHASE goes from $phase to $after without a log line',
    ({ phase, after }) => {
      const next = applyTableAction({ ...table, phase }, { type: 'NEXT_PHASE' });
      expect(next.phase).toBe(after);
      expect(next.log).toBe(table.log);
    },
  );

  it('NEXT_PHASE from "end" starts the next turn', () => {
    const next = applyTableAction({ ...table, phase: 'end' }, { type: 'NEXT_PHASE' });
    expect(next).toMatchObject({ phase: 'untap', turn: 2, activePlayerId: 'p2' });
    expect(next.log.at(-1)).toEqual({ id: 2, message: 'Turn 2: P2', playerId: 'p2' });
  });

  it('SET_PHASE takes any code, and NEXT_PHASE recovers from one outside the list', () => {
    const odd = applyTableAction(table, { type: 'SET_PHASE', phase: 'second-upkeep' });
    expect(odd.phase).toBe('second-upkeep');
    expect(applyTableAction(odd, { type: 'NEXT_PHASE' }).phase).toBe('untap');
  });

  it('NEXT_TURN wraps from the last seat and leaves taps and pools alone', () => {
    const last = { ...table, activePlayerId: 'p4', turn: 8, phase: 'main-2' };
    const next = applyTableAction(last, { type: 'NEXT_TURN' });
    expect(next).toMatchObject({ activePlayerId: 'p1', turn: 9, phase: 'untap' });
    expect(lastLog(next)).toBe('Turn 9: P1');
    expect(next.cards).toBe(last.cards);
    expect(next.players).toBe(last.players);
  });

  it('refuses all three while the resolution stack holds an item', () => {
    const busy = applyTableAction(table, { type: 'QUEUE_MANUAL_TRIGGER', cardId: 'p1-card-0', label: 'x' });
    for (const action of [
      { type: 'SET_PHASE', phase: 'draw' },
      { type: 'NEXT_PHASE' },
      { type: 'NEXT_TURN' },
    ] as const) {
      expect(applyTableAction(busy, action)).toBe(busy);
    }
  });
});
