// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import type { UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { PersonRow } from './views/PersonRow';

afterEach(cleanup);

const bo: UserProfile = { id: 'user-2', username: 'bo', displayName: 'Bo', xp: 450, presence: 'in-game' };

function renderRow(answer: () => Promise<UserProfile | null>) {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const fetch = vi.spyOn(platform, 'fetchPublicUser').mockImplementation(answer);
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>
        <PersonRow user={bo} />
      </NoticePlace>
    </PlatformProvider>,
  );
  return fetch;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('profile trigger', () => {
  it('asks once, shows the answered user from then on, and closes on Escape', async () => {
    const fetch = renderRow(async () => ({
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

  it.each([
    { name: 'a failure', answer: () => Promise.reject(new Error('offline')) },
    { name: 'an empty answer', answer: async () => null },
  ])('keeps the shown user after $name', async ({ answer }) => {
    renderRow(answer);
    fireEvent.click(screen.getByRole('button', { name: '@bo' }));
    await flush();
    expect(screen.getByRole('dialog').textContent).toContain('Bo@bo');
    expect(screen.getByRole('dialog').textContent).toContain('Unranked0 pts');
  });
});
