// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { Toast, useToast } from './Toast';

let notify: (text: string) => void;
function Host() {
  const [text, show] = useToast();
  notify = show;
  return <Toast text={text} />;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it('clears the toast when the first timer ends, whichever text it shows by then', () => {
  render(<Host />);
  act(() => notify('Commander deck imported'));
  expect(screen.getByRole('status').textContent).toBe('Commander deck imported');
  act(() => vi.advanceTimersByTime(1_000));
  act(() => notify('Friend request sent to @bo'));
  act(() => vi.advanceTimersByTime(1_599));
  expect(screen.getByRole('status').textContent).toBe('Friend request sent to @bo');
  act(() => vi.advanceTimersByTime(1));
  expect(screen.getByRole('status').textContent).toBe('');
});
