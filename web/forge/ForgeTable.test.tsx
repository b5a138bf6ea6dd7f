// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '../platform/platform';
import { PlatformProvider } from '../ui/PlatformContext';
import { NOT_ANSWERING_MS } from './forgeClient';
import { ForgeTable } from './ForgeTable';
import { SEATS } from './fixtures';

afterEach(cleanup);

/**
 * A platform whose Forge posts the test answers by hand. Reads answer the match as it stands, as
 * the service does: the first view until a post answers, then that post's view, whenever a poll
 * happens to come.
 */
function forgePlatform(firstRead: unknown) {
  let view = firstRead;
  let answerPost: (value: unknown) => void = () => undefined;
  const platform = {
    fetchForgeView: vi.fn(async () => view),
    postForgeDecision: vi.fn(
      () =>
        new Promise((resolve) => {
          answerPost = (value) => {
            view = value;
            resolve(value);
          };
        }),
    ),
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

describe('ForgeTable while the match service does not answer', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('says so on the entrance after the bound, keeps polling and keeps the way back home', async () => {
    const platform = {
      fetchForgeView: vi.fn(async () => ({ status: 'connecting' })),
      postForgeDecision: vi.fn(),
    } as unknown as Platform;
    const storage = { getItem: () => null, setItem: () => undefined, removeItem: () => undefined };
    const onBack = vi.fn();
    render(
      <PlatformProvider platform={platform} storage={storage as never}>
        <ForgeTable gameId="g1" seats={SEATS} lobbyName="Friday pod" mode="commander" leagueEligible onBack={onBack} />
      </PlatformProvider>,
    );
    await act(() => vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS - 1));
    expect(screen.queryByRole('alert')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByRole('alert').textContent).toBe('The match service is not answering. Still trying…');
    expect(screen.getByText('Connecting to the match · 24%')).toBeTruthy();
    const reads = vi.mocked(platform.fetchForgeView).mock.calls.length;
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(vi.mocked(platform.fetchForgeView).mock.calls.length).toBeGreaterThan(reads);
    fireEvent.click(screen.getByRole('button', { name: 'Back to home' }));
    expect(onBack).toHaveBeenCalledOnce();
  });
});
