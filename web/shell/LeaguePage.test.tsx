// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import type { UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { LeaguePage } from './LeaguePage';
import type { ShellPageProps } from './shellPage';

afterEach(cleanup);

const me: UserProfile = { id: 'me', username: 'me', displayName: 'Me' };

it.each([
  { failure: new Error('Leaderboard offline.'), text: 'Leaderboard offline.' },
  { failure: new Error(''), text: 'Standings are unavailable.' },
])(
  'a failed leaderboard shows "$text" with Retry, which asks again and shows the standings',
  async ({ failure, text }) => {
    const device = fakeEnvironment();
    const answers = [
      () => Promise.reject(failure),
      () => Promise.resolve([{ id: 'u2', username: 'ana', displayName: 'Ana', leaguePoints: 30 }]),
    ];
    const fetchLeaderboard = vi.fn(() => answers.shift()!());
    const platform = { ...createPlatform(device.env), isOnline: true, fetchLeaderboard } as ReturnType<
      typeof createPlatform
    >;
    const props = { user: me } as ShellPageProps;
    render(
      <PlatformProvider platform={platform} storage={device.storage}>
        <NoticePlace owner={null}>
          <LeaguePage {...props} />
        </NoticePlace>
      </PlatformProvider>,
    );
    expect(screen.getByText('Loading standings…')).toBeTruthy();
    expect((await screen.findByRole('alert')).textContent).toContain(text);

    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('Loading standings…')).toBeTruthy();
    expect(await screen.findByText('30 pts')).toBeTruthy();
    expect(fetchLeaderboard).toHaveBeenCalledTimes(2);
  },
);
