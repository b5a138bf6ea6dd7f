// @vitest-environment jsdom
// A screen that fails to render leaves the rest of the window working: the shell's pages, the
// lobby room and the root each sit in their own boundary. Faults are forced through the test
// builds' hook.
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { AppScreens } from './AppRoot';
import { PlatformProvider } from '../ui/PlatformContext';
import { ScreenBoundary } from '../shared/ScreenBoundary';
import { ForgeTable } from '../forge';
import { seat } from '../table/fixtures';
import { fakeSyncDeps } from '../table/sync/fixtures';
import { TableView, type TableServices } from '../table/view';

const faults = new Set<string>();
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  (globalThis as { __qmTestFaults?: unknown }).__qmTestFaults = faults;
});
afterEach(() => {
  cleanup();
  faults.clear();
  vi.restoreAllMocks();
  delete (globalThis as { __qmTestFaults?: unknown }).__qmTestFaults;
});

const FAULT_HEADING = { name: 'This screen could not be shown.' };

function renderRoot() {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  render(
    <ScreenBoundary screen="root" title="Quillmere" frame="window">
      <PlatformProvider platform={platform} storage={device.storage}>
        <AppScreens />
      </PlatformProvider>
    </ScreenBoundary>,
  );
  return platform;
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

async function register() {
  fireEvent.click(screen.getByRole('button', { name: 'Register' }));
  type('Email', 'ann@example.com');
  type('Username', 'ann');
  type('Display name', 'Ann Lee');
  type('Password', 'password1');
  fireEvent.click(screen.getByRole('button', { name: 'Create account' }));
  // Registration derives a password key, which takes a while on a busy machine.
  return screen.findByRole('navigation', { name: 'Quillmere navigation' }, { timeout: 10_000 });
}

const title = () => document.querySelector('.morvane-shell__title')?.textContent;

describe('screen boundaries in the shell', () => {
  it('a failing page shows the notice in the page area while the sidebar goes on working', async () => {
    renderRoot();
    const nav = await register();
    faults.add('decks');
    fireEvent.click(within(nav).getByRole('button', { name: 'Decks' }));

    const main = screen.getByRole('main');
    expect(within(main).getByRole('heading', FAULT_HEADING)).toBeTruthy();
    expect(main.querySelector('.screen-fault__kicker')?.textContent).toBe('Decks');
    expect(title()).toBe('Decks');
    expect(console.error).toHaveBeenCalledWith(
      'The decks screen could not be shown.',
      expect.any(Error),
      expect.any(String),
    );

    // Another page clears the fault; coming back meets it again while the hook still asks for it.
    fireEvent.click(within(nav).getByRole('button', { name: 'League' }));
    expect(title()).toBe('League');
    expect(screen.queryByRole('heading', FAULT_HEADING)).toBeNull();
    fireEvent.click(within(nav).getByRole('button', { name: 'Decks' }));
    expect(screen.getByRole('heading', FAULT_HEADING)).toBeTruthy();

    // Reload draws the page once it renders again; the way back goes home.
    faults.delete('decks');
    fireEvent.click(screen.getByRole('button', { name: 'Reload screen' }));
    expect(screen.queryByRole('heading', FAULT_HEADING)).toBeNull();
    expect(title()).toBe('Decks');
    faults.add('decks');
    fireEvent.click(within(nav).getByRole('button', { name: 'Friends' }));
    fireEvent.click(within(nav).getByRole('button', { name: 'Decks' }));
    fireEvent.click(screen.getByRole('button', { name: 'Back to home' }));
    expect(title()).toBe('Play');
    expect(screen.queryByRole('heading', FAULT_HEADING)).toBeNull();
  });

  it('a failing home page offers no way home, only a reload', async () => {
    faults.add('home');
    renderRoot();
    await register();
    expect(screen.getByRole('heading', FAULT_HEADING)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Reload screen' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Back to home' })).toBeNull();
  });

  it('a failing lobby room goes back home and keeps the seat', async () => {
    const platform = renderRoot();
    const nav = await register();
    const leave = vi.spyOn(platform, 'leaveLobby');
    faults.add('lobby');
    fireEvent.click(within(nav).getByRole('button', { name: 'Lobbies' }));
    fireEvent.click(await screen.findByRole('button', { name: /create lobby/i }));
    fireEvent.click(await screen.findByRole('button', { name: /^create lobby$/i }));

    const heading = await screen.findByRole('heading', FAULT_HEADING);
    expect(heading.closest('.screen-fault-frame')).not.toBeNull();
    expect(screen.queryByRole('navigation', { name: 'Quillmere navigation' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Back to home' }));
    expect(title()).toBe('Play');
    expect(leave).not.toHaveBeenCalled();
  });

  it('a failing root shows the notice over the whole window and reloads into the sign-in screen', () => {
    faults.add('root');
    renderRoot();
    expect(screen.getByRole('heading', FAULT_HEADING).closest('.screen-fault-frame')).not.toBeNull();
    faults.delete('root');
    fireEvent.click(screen.getByRole('button', { name: 'Reload screen' }));
    expect(screen.getByText('Sign in to play')).toBeTruthy();
  });
});

describe('screen boundaries of the games', () => {
  const players = [seat('p1', [], { local: true, name: 'Ada' }), seat('p2', [], { name: 'Bo' })];
  const services: TableServices = {
    online: false,
    completeGame: () => Promise.reject(new Error('unused')),
    awardHonor: () => Promise.reject(new Error('unused')),
    fetchForgeView: () => Promise.reject(new Error('unused')),
  };
  const table = (cubeId: string | undefined) => (onBack: () => void) => (
    <TableView
      game={{
        players,
        startingLife: 20,
        lobbyName: 'Lobby',
        gameId: 'g',
        seed: 1,
        engine: 'tabletop',
        leagueEligible: false,
      }}
      cubeId={cubeId}
      onLeave={onBack}
      services={services}
      syncDeps={fakeSyncDeps('p1').deps}
    />
  );
  const forge = (mode: 'preview' | 'commander' | 'cube') => (onBack: () => void) => (
    <PlatformProvider platform={createPlatform(fakeEnvironment().env)} storage={fakeEnvironment().storage}>
      <ForgeTable gameId="g" seats={[]} lobbyName="Lobby" mode={mode} leagueEligible={false} onBack={onBack} />
    </PlatformProvider>
  );

  it.each([
    { name: 'a table opened from the shell', screen: 'table', draw: table(undefined), back: 'Back to home' },
    { name: 'a draft duel', screen: 'table', draw: table('draft-1'), back: 'Back to bracket' },
    { name: 'a Forge preview', screen: 'forge', draw: forge('preview'), back: 'Back to tabletop' },
    { name: 'a Forge match', screen: 'forge', draw: forge('commander'), back: 'Back to home' },
    { name: 'a Forge draft match', screen: 'forge', draw: forge('cube'), back: 'Back to bracket' },
  ])('$name fills the window with the notice and goes back its own way', ({ screen: name, draw, back }) => {
    faults.add(name);
    const onBack = vi.fn();
    render(draw(onBack));
    expect(screen.getByRole('heading', FAULT_HEADING).closest('.screen-fault-frame')).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: back }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});
