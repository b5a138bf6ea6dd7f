// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { noticeMs, Toast, TOAST_MS, useToast, type Notify } from './Toast';

let notify: Notify;
function Host() {
  const [notice, show, dismiss] = useToast();
  notify = show;
  return <Toast notice={notice} onDismiss={dismiss} />;
}

const shown = () => screen.getByRole('status').textContent;
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

const SEATED =
  'You are still seated in "Friday Four". To leave it, join it from Home with the code ABC123 and choose Leave Lobby.';
const SAVED_ON_START = 'Your changes to Mine were saved to the deck. This game plays the deck as the lobby held it.';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('how long a notice stays', () => {
  it.each([
    { text: 'Lobby code copied', least: TOAST_MS, most: TOAST_MS },
    { text: 'Commander deck imported', least: TOAST_MS, most: TOAST_MS },
    { text: 'This table is closed. Tables close after 5 minutes without player activity.', least: 5_000, most: 7_000 },
    { text: SAVED_ON_START, least: 7_000, most: 10_000 },
  ])('gives "$text" time to read it slowly', ({ text, least, most }) => {
    expect(noticeMs(text)).toBeGreaterThanOrEqual(least);
    expect(noticeMs(text)).toBeLessThanOrEqual(most);
  });

  it('keeps a long notice past 4 s, and takes it away once its own time is up', () => {
    render(<Host />);
    act(() => notify(SAVED_ON_START));
    wait(4_000);
    expect(shown()).toBe(SAVED_ON_START);
    wait(noticeMs(SAVED_ON_START) - 4_000);
    expect(shown()).toBe('');
  });

  it('gives a notice that follows another its own full time, never the first one’s end', () => {
    render(<Host />);
    act(() => notify('Commander deck imported'));
    wait(2_400);
    act(() => notify('Friend request sent to @bo'));
    wait(noticeMs('Friend request sent to @bo') - 1);
    expect(shown()).toBe('Friend request sent to @bo');
    wait(1);
    // The first had 200 ms left: it comes back long enough to be seen, not as a flash.
    expect(shown()).toBe('Commander deck imported');
    wait(1_499);
    expect(shown()).toBe('Commander deck imported');
    wait(1);
    expect(shown()).toBe('');
  });

  it('shows the same notice once, with its time afresh', () => {
    render(<Host />);
    act(() => notify('Lobby code copied'));
    wait(2_000);
    act(() => notify('Lobby code copied'));
    wait(TOAST_MS - 1);
    expect(shown()).toBe('Lobby code copied');
    wait(1);
    expect(shown()).toBe('');
  });
});

describe('a notice that stays until dismissed', () => {
  it('outlasts any time and the notices after it, and goes with its close button', () => {
    render(<Host />);
    act(() => notify(SEATED, 'error', { untilDismissed: true }));
    wait(60_000);
    expect(shown()).toBe(SEATED);
    act(() => notify('Lobby code copied'));
    expect(shown()).toBe('Lobby code copied');
    expect(screen.queryByRole('button', { name: 'Dismiss notice' })).toBeNull();
    wait(TOAST_MS);
    expect(shown()).toBe(SEATED);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss notice' }));
    expect(shown()).toBe('');
  });

  it('is not turned into a timed one when the same text comes again without the ask', () => {
    render(<Host />);
    act(() => notify(SEATED, 'error', { untilDismissed: true }));
    act(() => notify(SEATED, 'error'));
    wait(60_000);
    expect(shown()).toBe(SEATED);
  });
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
