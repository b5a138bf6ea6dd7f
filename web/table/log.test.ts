import { describe, expect, it } from 'vitest';
import { tableWith } from './fixtures';
import { appendLog, playerName } from './log';

describe('appendLog', () => {
  it('keeps the last 80 entries while the id keeps counting', () => {
    let state = tableWith({ p1: {}, p2: {} });
    for (let i = 0; i < 80; i += 1) state = appendLog(state, `line ${i}`, 'p1');
    expect(state.log).toHaveLength(80);
    expect(state.log[0]).toEqual({ id: 2, message: 'line 0', playerId: 'p1' });
    state = appendLog(state, 'the 81st');
    expect(state.log).toHaveLength(80);
    expect(state.log[0].message).toBe('line 1');
    expect(state.log.at(-1)).toEqual({ id: 82, message: 'the 81st', playerId: null });
    expect(state.nextLogId).toBe(83);
  });
});

describe('playerName', () => {
  const state = tableWith({ p1: {}, p2: {} });
  it.each([
    { id: 'p1', name: 'P1' },
    { id: 'ghost', name: 'Player' },
    { id: 'constructor', name: 'Player' },
  ])('$id is "$name"', ({ id, name }) => {
    expect(playerName(state, id)).toBe(name);
  });
});
