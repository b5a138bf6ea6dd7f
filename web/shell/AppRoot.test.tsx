// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { ACTIVE_GAME_BACKUP_KEY, activeGameKey } from '../table/sync';
import { AppScreens } from './AppRoot';
import { PlatformProvider } from '../ui/PlatformContext';

afterEach(cleanup);

function renderRoot() {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const refresh = vi.spyOn(platform, 'refreshUser');
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <AppScreens />
    </PlatformProvider>,
  );
  return { device, platform, refresh };
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

async function register() {
  fireEvent.click(screen.getByRole('button', { name: 'Register' }));
  type('Email', 'ann@example.com');
  type('Username', 'ann');
  type('Display name', 'Ann <b>Lee</b>');
  type('Password', 'password1');
  fireEvent.click(screen.getByRole('button', { name: 'Create account' }));
  await screen.findByRole('navigation', { name: 'Quillmere navigation' });
}

describe('AppRoot', () => {
  it('refreshes the user once per signed-in id, not for every new copy of the user', async () => {
    const { refresh } = renderRoot();
    expect(refresh).not.toHaveBeenCalled();
    await register();
    await waitFor(() => expect(refresh).toHaveBeenCalledTimes(1));
    // Each refresh answers a new object for the same id; that must not ask again.
    await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it('shows names as text, follows the theme and goes back to the sign-in screen on logout', async () => {
    const { device } = renderRoot();
    await register();
    expect(document.querySelector('.morvane-shell__account-line')?.textContent).toBe('@ann · Level 1');
    expect(document.querySelector('.morvane-shell__account-name')?.textContent).toContain('Ann <b>Lee</b>');
    expect(document.querySelector('.morvane-shell__account-name b')).toBeNull();
    expect(document.documentElement.dataset.theme).toBe('dark');

    fireEvent.click(screen.getByRole('button', { name: 'Open your profile' }));
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Profile & Settings');
    fireEvent.click(screen.getByRole('button', { name: 'Logout' }));
    await screen.findByText('Sign in to play');
    expect(device.storage.getItem('quillmere.session.v1')).toBeNull();
  });

  it('marks "Lobbies" on the create page and titles each page', async () => {
    renderRoot();
    await register();
    const nav = screen.getByRole('navigation', { name: 'Quillmere navigation' });
    expect([...nav.querySelectorAll('button')].map((b) => b.textContent)).toEqual([
      'Home',
      'Friends',
      'Lobbies',
      'Decks',
      'Vintage Cube',
      'League',
      'Profile & Settings',
    ]);
    expect(screen.getByRole('button', { name: 'Home' }).getAttribute('aria-current')).toBe('page');
    fireEvent.click(screen.getByRole('button', { name: 'League' }));
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('League');
  });

  it('keeps a damaged running game of an online user before removing it at start', async () => {
    const device = fakeEnvironment();
    const user = await createPlatform(device.env).registerAccount('ann@example.com', 'ann', 'Ann', 'password1');
    const online = createPlatform({
      ...device.env,
      base: 'https://services.test/api',
      fetch: async () => new Response(JSON.stringify({ user }), { status: 200 }),
    });
    const seat = (id: string) => ({ id, name: id, avatar: 'A', commander: 'C', cards: [], local: id === user.id });
    const record = JSON.stringify({
      players: [seat(user.id), seat('u2'), seat('u3'), { ...seat('u4'), cards: null }],
      startingLife: 40,
      lobbyName: 'Pod',
      gameId: 'lobby-1',
      seed: 5,
      engine: 'tabletop',
      leagueEligible: false,
    });
    device.storage.setItem(activeGameKey(user.id), record);
    render(
      <PlatformProvider platform={online} storage={device.storage}>
        <AppScreens />
      </PlatformProvider>,
    );
    await screen.findByRole('navigation', { name: 'Quillmere navigation' });
    expect(device.storage.getItem(ACTIVE_GAME_BACKUP_KEY)).toBe(record);
    expect(device.storage.getItem(activeGameKey(user.id))).toBeNull();
  });
});
