import { describe, expect, it } from 'vitest';
import type { TableAction } from './actions';
import { applyTableAction } from './applyTableAction';
import { tableWith } from './fixtures';

const table = tableWith({ p1: {}, p2: {} });

describe('dice, coins and chat', () => {
  it.each<{ action: TableAction; message: string }>([
    { action: { type: 'ROLL_DIE', playerId: 'p1', sides: 20, result: 17 }, message: 'P1 rolled 17 on a d20' },
    { action: { type: 'ROLL_DIE', playerId: 'p1', sides: 2.5, result: 3 }, message: 'P1 rolled 3 on a d2.5' },
    { action: { type: 'FLIP_COIN', playerId: 'p2', result: 'tails' }, message: 'P2 flipped tails' },
    { action: { type: 'CHAT_MESSAGE', playerId: 'p1', text: '  good game  ' }, message: 'P1: good game' },
  ])('logs "$message" and changes nothing else', ({ action, message }) => {
    const next = applyTableAction(table, action);
    expect(next.log.at(-1)).toEqual({ id: 2, message, playerId: (action as { playerId: string }).playerId });
    expect({ ...next, log: table.log, nextLogId: table.nextLogId }).toEqual(table);
  });

  it('cuts a chat text to its first 500 UTF-16 units', () => {
    const next = applyTableAction(table, { type: 'CHAT_MESSAGE', playerId: 'p1', text: 'a'.repeat(600) });
    expect(next.log.at(-1)?.message).toBe(`P1: ${'a'.repeat(500)}`);
  });

  it.each<unknown>([
    { type: 'CHAT_MESSAGE', playerId: 'p1', text: '   ' },
    { type: 'CHAT_MESSAGE', playerId: 'p1', text: 7 },
    { type: 'CHAT_MESSAGE', playerId: 'ghost', text: 'hi' },
    { type: 'FLIP_COIN', playerId: 'p1', result: 'edge' },
    { type: 'ROLL_DIE', playerId: 'p1', sides: 6 },
    { type: 'ROLL_DIE', playerId: 'p1', sides: 6, result: Number.NaN },
  ])('refuses %o', (action) => {
    expect(applyTableAction(table, action as never)).toBe(table);
  });
});
