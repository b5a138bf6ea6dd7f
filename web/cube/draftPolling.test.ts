import { describe, expect, it } from 'vitest';
import { acceptsPolledView, editPingDue, workingDeckKey } from './draftPolling';
import type { DraftView } from '../draft/types';

const view = (id: string, revision: number) => ({ id, revision }) as DraftView;

describe('polling the open draft', () => {
  it.each([
    { name: 'an older revision', shown: view('A', 5), answer: view('A', 4), accepted: false },
    { name: 'the same revision', shown: view('A', 5), answer: view('A', 5), accepted: true },
    { name: 'a newer revision', shown: view('A', 5), answer: view('A', 6), accepted: true },
    { name: 'another draft', shown: view('A', 5), answer: view('B', 9), accepted: false },
    { name: 'no draft shown', shown: null, answer: view('A', 1), accepted: false },
  ])('$name is accepted: $accepted', ({ shown, answer, accepted }) => {
    expect(acceptsPolledView(shown, answer)).toBe(accepted);
  });

  it('pings edits once per 30 seconds per draft', () => {
    expect(editPingDue(null, 'A', 0)).toBe(true);
    const last = { draftId: 'A', at: 1_000 };
    expect(editPingDue(last, 'A', 30_999)).toBe(false);
    expect(editPingDue(last, 'A', 31_000)).toBe(true);
    expect(editPingDue(last, 'B', 2_000)).toBe(true);
    // A clock set back ten minutes: the draft is pinged at once, not when the old time comes round.
    expect(editPingDue(last, 'A', 1_000 - 600_000)).toBe(true);
  });

  it('keeps the working deck beside the open draft id', () => {
    expect(workingDeckKey('u1', 'ABCD')).toBe('quillmere.cube.active.u1.deck.ABCD');
  });
});
