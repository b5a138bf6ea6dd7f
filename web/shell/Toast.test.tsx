// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { Toast, useToast, type Notify } from './Toast';

let notify: Notify;
function Host() {
  const [notice, show] = useToast();
  notify = show;
  return <Toast notice={notice} />;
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

it('marks a failure with its own icon, never the confirmation check', () => {
  render(<Host />);
  const icon = () => screen.getByRole('status').querySelector('svg')!.getAttribute('class');
  act(() => notify('Commander deck imported'));
  const done = icon();
  act(() => notify('This table is closed. Tables close after 5 minutes without player activity.', 'error'));
  expect(icon()).not.toBe(done);
  expect(screen.getByRole('status').firstElementChild!.className).toContain('toast--error');
  act(() => notify('Lobby code copied'));
  expect(icon()).toBe(done);
});
