import { describe, expect, it } from 'vitest';
import { afterCompleteAnswer, RESULT_CONFIRMED_TEXT } from './endGame';

describe("the dialog's reading of a result answer", () => {
  it.each([
    {
      name: 'confirmed',
      answer: { status: 'confirmed', confirmations: 3 },
      confirmed: true,
      text: RESULT_CONFIRMED_TEXT,
    },
    {
      name: 'confirmed without a count',
      answer: { status: 'confirmed' },
      confirmed: true,
      text: RESULT_CONFIRMED_TEXT,
    },
    {
      name: 'pending with none yet',
      answer: { status: 'pending', confirmations: 0 },
      confirmed: false,
      text: '0/3 matching confirmations. Ask the other players to confirm the same result.',
    },
    {
      name: 'a count without a status',
      answer: { confirmations: 2 },
      confirmed: false,
      text: '2/3 matching confirmations. Ask the other players to confirm the same result.',
    },
  ])('shows $name', ({ answer, confirmed, text }) => {
    expect(afterCompleteAnswer(answer)).toEqual({ confirmed, resultText: text });
  });

  // Shown as "0/3", any of these would tell the player nobody confirmed, which nobody said.
  it.each([
    { name: 'an empty object', answer: {} },
    { name: 'null', answer: null },
    { name: 'a pending status without a count', answer: { status: 'pending' } },
    { name: 'a count as text', answer: { status: 'pending', confirmations: '2' } },
    { name: 'a count that is no count', answer: { confirmations: Number.NaN } },
  ])('fails on $name with a sentence that sends the player to check again', ({ answer }) => {
    expect(() => afterCompleteAnswer(answer)).toThrow(
      new Error('The answer to the result could not be read. Check the result again.'),
    );
  });
});
