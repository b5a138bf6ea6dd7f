// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import type { UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { PersonRow } from './views/PersonRow';

afterEach(cleanup);

const bo: UserProfile = { id: 'user-2', username: 'bo', displayName: 'Bo', xp: 450, presence: 'in-game' };

function renderRow(answer: () => Promise<UserProfile | null>, user: UserProfile = bo) {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const fetch = vi.spyOn(platform, 'fetchPublicUser').mockImplementation(answer);
  const row = (shown: UserProfile) => (
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>
        <PersonRow user={shown} />
      </NoticePlace>
    </PlatformProvider>
  );
  const view = render(row(user));
  // A polled lobby hands its rows a new copy of the same seat each time.
  const rerenderCopy = () => view.rerender(row({ ...user }));
  return { fetch, rerenderCopy };
}

const flush = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

describe('profile trigger', () => {
  it('asks once, shows the answered user from then on, and closes on Escape', async () => {
    const { fetch } = renderRow(async () => ({
      ...bo,
      displayName: 'Bo <img src=x onerror=alert(1)>',
      avatarImage: 'https://tracker.example/p.png',
      accentColor: 'red;x',
      gamesPlayed: 12,
      leagueRank: { tier: 'Gold' },
      leaguePoints: 40,
      bio: 'Hi',
    }));
    const button = screen.getByRole('button', { name: '@bo' });
    fireEvent.click(button);
    await screen.findByText('Level 3');
    await flush();
    const peek = screen.getByRole('dialog');
    expect(peek.textContent).toContain('Bo <img src=x onerror=alert(1)>');
    expect(peek.querySelector('img')).toBeNull();
    expect((peek.querySelector('.avatar') as HTMLElement).style.borderColor).toBe('rgb(98, 230, 187)');
    expect(peek.textContent).toContain('Gold40 pts');
    expect(peek.textContent).toContain('Games12Wins0Honor0');
    expect(document.querySelector('.presence--in-game')).toBeTruthy();

    fireEvent.keyDown(button, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(button);
    fireEvent.click(button);
    fireEvent.click(button);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('dialog').textContent).toContain('Hi');
  });

  it('while it asks, shows only the figures the row was given', async () => {
    const { rerenderCopy } = renderRow(() => new Promise(() => undefined), { ...bo, xp: 450 });
    fireEvent.click(screen.getByRole('button', { name: '@bo' }));
    rerenderCopy();
    await flush();
    expect(screen.getByRole('dialog').textContent).toBe('BOBo@bo Level 3 450 XP');
  });

  it.each([
    {
      name: 'a failure',
      answer: () => Promise.reject(new Error('The services could not be reached.')),
      shown: 'BOBo@bo Level 3 450 XPThe services could not be reached.',
      asks: 2,
    },
    {
      // No user (an unknown name online; every name in local play): not a profile of zeros.
      name: 'an empty answer',
      answer: async () => null,
      shown: 'BOBo@bo Profile not found.',
      asks: 1,
    },
  ])(
    'after $name, keeps the shown user and asks again at the next opening only after a failure',
    async ({ answer, shown, asks }) => {
      const { fetch } = renderRow(answer);
      const button = screen.getByRole('button', { name: '@bo' });
      fireEvent.click(button);
      await flush();
      expect(screen.getByRole('dialog').textContent).toBe(shown);
      fetch.mockImplementation(async () => ({ ...bo, leagueRank: { tier: 'Gold' }, leaguePoints: 40 }));
      fireEvent.click(button);
      fireEvent.click(button);
      await flush();
      expect(fetch).toHaveBeenCalledTimes(asks);
      if (asks === 2)
        expect(screen.getByRole('dialog').textContent).toBe('BOBo@bo Gold40 ptsLevel 3 450 XPGames0Wins0Honor0');
    },
  );

  it('keeps the answered profile when the row is drawn again with a new copy of the same user', async () => {
    const { rerenderCopy } = renderRow(async () => ({ ...bo, leagueRank: { tier: 'Gold' }, leaguePoints: 40 }));
    fireEvent.click(screen.getByRole('button', { name: '@bo' }));
    await flush();
    rerenderCopy();
    await flush();
    expect(screen.getByRole('dialog').textContent).toContain('Gold40 pts');
  });
});
