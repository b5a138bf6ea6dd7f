// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { NoticeOutlet, NoticePlace, useNotify } from './appNotices';
import { noticeMs, type Notify } from './Toast';

let notify: Notify;
function Screen({ outlet }: { outlet: boolean }) {
  notify = useNotify();
  return <div data-testid="screen">{outlet && <NoticeOutlet />}</div>;
}

afterEach(cleanup);

it('keeps a notice through a change of screen: from the screen that shows it to one that does not', () => {
  const { rerender } = render(
    <NoticePlace owner="ana">
      <Screen outlet />
    </NoticePlace>,
  );
  act(() => notify('Your unsaved changes to Mine were saved.'));
  expect(screen.getByTestId('screen').textContent).toBe('Your unsaved changes to Mine were saved.');
  rerender(
    <NoticePlace owner="ana">
      <Screen outlet={false} />
    </NoticePlace>,
  );
  expect(screen.getAllByRole('status')).toHaveLength(1);
  expect(screen.getByRole('status').textContent).toBe('Your unsaved changes to Mine were saved.');
});

it('shows nothing for a session that has ended, and drops what it showed', () => {
  const { rerender } = render(
    <NoticePlace owner="ana">
      <Screen outlet={false} />
    </NoticePlace>,
  );
  const earlier = notify;
  act(() => earlier('Profile saved'));
  rerender(
    <NoticePlace owner={null}>
      <Screen outlet={false} />
    </NoticePlace>,
  );
  expect(screen.getByRole('status').textContent).toBe('');
  act(() => earlier('Could not save the profile'));
  expect(screen.getByRole('status').textContent).toBe('');
  act(() => notify('Signed out'));
  expect(screen.getByRole('status').textContent).toBe('Signed out');
});

it('shows the notice only in the screen drawn over the others, and in the one beneath once it has gone', () => {
  // The shell's top bar, and a full-window duel drawn over it later.
  const place = (duel: boolean) => (
    <NoticePlace owner="ana">
      <Screen outlet />
      {duel && (
        <div data-testid="duel">
          <NoticeOutlet />
        </div>
      )}
    </NoticePlace>
  );
  const { rerender } = render(place(false));
  rerender(place(true));
  act(() => notify('Deck building is closed.'));
  expect(screen.getByTestId('duel').textContent).toBe('Deck building is closed.');
  expect(screen.getByTestId('screen').textContent).toBe('');
  rerender(place(false));
  expect(screen.getByTestId('screen').textContent).toBe('Deck building is closed.');
});

it('brings back no notice of an ended session once the next session’s own notice goes', () => {
  vi.useFakeTimers();
  try {
    const { rerender } = render(
      <NoticePlace owner="ana">
        <Screen outlet={false} />
      </NoticePlace>,
    );
    act(() =>
      notify('You are still seated in a lobby. Join it again and choose Leave Lobby to leave it.', 'error', {
        untilDismissed: true,
      }),
    );
    rerender(
      <NoticePlace owner="bo">
        <Screen outlet={false} />
      </NoticePlace>,
    );
    act(() => notify('Lobby code copied'));
    act(() => vi.advanceTimersByTime(noticeMs('Lobby code copied')));
    expect(screen.getByRole('status').textContent).toBe('');
  } finally {
    vi.useRealTimers();
  }
});
