// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '../platform/platform';
import { PlatformProvider } from '../ui/PlatformContext';
import { ForgeTable } from './ForgeTable';
import { SEATS } from './fixtures';

afterEach(cleanup);

/** A platform whose Forge calls the test answers by hand. */
function forgePlatform(firstRead: unknown) {
  let answerPost: (value: unknown) => void = () => undefined;
  const platform = {
    fetchForgeView: vi.fn(async () => firstRead),
    postForgeDecision: vi.fn(() => new Promise((resolve) => (answerPost = resolve))),
  } as unknown as Platform;
  const storage = { getItem: () => null, setItem: () => undefined, removeItem: () => undefined };
  render(
    <PlatformProvider platform={platform} storage={storage as never}>
      <ForgeTable
        gameId="g/1"
        seats={SEATS}
        lobbyName="Sunday <i>table</i>"
        leagueEligible={false}
        onBack={() => undefined}
      />
    </PlatformProvider>,
  );
  return { platform, answerPost: (value: unknown) => answerPost(value) };
}

describe('ForgeTable in preview', () => {
  it('offers the start, shows the entrance while it posts, and renders engine texts as text', async () => {
    const { platform, answerPost } = forgePlatform({ status: 'available' });
    expect(screen.getByText('Forge preview · Unranked')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Sunday <i>table</i>' })).toBeTruthy();
    fireEvent.click(await screen.findByRole('button', { name: 'Start Forge' }));
    expect(platform.postForgeDecision).toHaveBeenCalledWith('g/1', { type: 'start' });
    expect(screen.getByRole('progressbar', { name: 'Match loading' }).getAttribute('aria-valuenow')).toBe('24');
    answerPost({ status: 'finished', message: '<img src=x> done' });
    expect(await screen.findByText('<img src=x> done')).toBeTruthy();
    expect(await screen.findByRole('heading', { name: 'Draw' })).toBeTruthy();
    expect(document.querySelector('img[src="x"]')).toBeNull();
    expect(screen.getByRole('button', { name: 'Back to tabletop' }).className).not.toContain('primary');
  });
});
