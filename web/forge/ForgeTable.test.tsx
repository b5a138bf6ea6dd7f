// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '../platform/platform';
import { servicePaths } from '../platform/servicePaths';
import { createServiceRequest, DEFAULT_TIMEOUT_MS } from '../platform/serviceRequest';
import { PlatformProvider } from '../ui/PlatformContext';
import { NOT_ANSWERING_MS, SLOW_START_MS } from './forgeClient';
import { ForgeTable, type ForgeTableProps } from './ForgeTable';
import { SEATS, viewWith } from './fixtures';
import { START_LEAVING_TEXT } from './screenTexts';

afterEach(cleanup);

const storage = { getItem: () => null, setItem: () => undefined, removeItem: () => undefined };

/** Renders a match in commander mode over the given Forge calls; returns its back action. */
function renderMatch(
  forge: Pick<Platform, 'fetchForgeView' | 'postForgeDecision'>,
  props: Partial<ForgeTableProps> = {},
) {
  const onBack = vi.fn();
  render(
    <PlatformProvider platform={forge as Platform} storage={storage as never}>
      <ForgeTable
        gameId="g1"
        seats={SEATS}
        lobbyName="Friday pod"
        mode="commander"
        leagueEligible
        onBack={onBack}
        {...props}
      />
    </PlatformProvider>,
  );
  return onBack;
}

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
  const onBack = vi.fn();
  render(
    <PlatformProvider platform={platform} storage={storage as never}>
      <ForgeTable gameId="g/1" seats={SEATS} lobbyName="Sunday <i>table</i>" leagueEligible={false} onBack={onBack} />
    </PlatformProvider>,
  );
  return { platform, onBack, answerPost: (value: unknown) => answerPost(value) };
}

describe('ForgeTable in preview', () => {
  it('offers the start, shows the entrance while it posts, and renders engine texts as text', async () => {
    const { platform, onBack, answerPost } = forgePlatform({ status: 'available' });
    expect(screen.getByText('Forge preview · Unranked')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Sunday <i>table</i>' })).toBeTruthy();
    fireEvent.click(await screen.findByRole('button', { name: 'Start Forge' }));
    expect(platform.postForgeDecision).toHaveBeenCalledWith('g/1', { type: 'start' });
    expect(screen.getByRole('progressbar', { name: 'Match loading' }).getAttribute('aria-valuenow')).toBe('24');
    // The way back waits for the start's answer, says so, and shows the answer before going.
    const back = screen.getByRole('button', { name: 'Back to tabletop' });
    fireEvent.click(back);
    expect(screen.getByRole('status').textContent).toBe(START_LEAVING_TEXT);
    expect(back).toHaveProperty('disabled', true);
    answerPost({ status: 'finished', message: '<img src=x> done' });
    expect(await screen.findByText('<img src=x> done')).toBeTruthy();
    expect(onBack).not.toHaveBeenCalled();
    expect(screen.queryByText(START_LEAVING_TEXT)).toBeNull();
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

  it('says so on the entrance when the match answers "starting" past its bound, and takes it back once it plays', async () => {
    let answer: unknown = { status: 'starting' };
    const onBack = renderMatch({ fetchForgeView: vi.fn(async () => answer), postForgeDecision: vi.fn() });
    // Every read answers "starting" meanwhile; none of them restarts the wait.
    await act(() => vi.advanceTimersByTimeAsync(SLOW_START_MS - 1));
    expect(screen.getByText('Preparing decks and opening hands · 64%')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByRole('alert').textContent).toBe(
      'Forge is taking longer than usual to prepare the match. Still waiting…',
    );
    // The service answers all along: it is never said not to answer.
    await act(() => vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS * 4));
    expect(screen.getByRole('alert').textContent).toBe(
      'Forge is taking longer than usual to prepare the match. Still waiting…',
    );

    answer = viewWith();
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(screen.queryByText(/taking longer than usual/)).toBeNull();
    expect(onBack).not.toHaveBeenCalled();
  });
});

describe('ForgeTable leaving while a concession is on its way', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  /** The service's own request over a network that never answers: only its time limit ends a call. */
  const silentNetwork = () =>
    servicePaths(
      createServiceRequest({
        base: 'https://services.test/api',
        storage,
        fetch: (_, init) =>
          new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(init.signal?.reason))),
      }),
    );

  it.each([
    {
      name: 'a refusal',
      post: () => Promise.reject(new Error('You cannot concede while a spell resolves.')),
      wait: 0,
      alert: /^You cannot concede while a spell resolves\.$/,
    },
    {
      name: 'the request running out of time',
      post: (id: string, decision: unknown) => silentNetwork().forgeDecision(id, decision),
      wait: DEFAULT_TIMEOUT_MS,
      // The browser's own words for the time-out (jsdom's exception carries none the client reads).
      alert: /^(The operation timed out|Forge could not receive the action)\.$/,
    },
  ])('holds "Back to home" and keeps the player at the table on $name', async ({ post, wait, alert }) => {
    const onBack = renderMatch({
      fetchForgeView: vi.fn(async () => viewWith({ choices: ['pass', 'concede'] })),
      postForgeDecision: vi.fn(post),
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Concede…' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm concession' }));
    fireEvent.click(screen.getByRole('button', { name: 'Back to home' }));
    expect(onBack).not.toHaveBeenCalled();
    expect(screen.getByRole('status').textContent).toBe('Waiting for Forge to answer your concession before leaving…');
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Back to home' }).disabled).toBe(true);

    await act(() => vi.advanceTimersByTimeAsync(wait));
    expect(onBack).not.toHaveBeenCalled();
    expect(screen.getByRole('alert').textContent).toMatch(alert);
    expect(screen.queryByRole('status')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Back to home' }));
    expect(onBack).toHaveBeenCalledOnce();
  });

  it('leaves once the concession is accepted', async () => {
    let accept: (view: unknown) => void = () => undefined;
    const onBack = renderMatch({
      fetchForgeView: vi.fn(async () => viewWith({ choices: ['pass', 'concede'] })),
      postForgeDecision: vi.fn(() => new Promise((resolve) => (accept = resolve))),
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Concede…' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm concession' }));
    fireEvent.click(screen.getByRole('button', { name: 'Back to home' }));
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    expect(onBack).not.toHaveBeenCalled();
    accept({ status: 'finished', winner: 'u-bo' });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onBack).toHaveBeenCalledOnce();
  });
});

describe('ForgeTable when the match service stops answering after the start', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    { name: 'in play', mode: 'commander' as const, first: viewWith({ seat: 'u-bo' }), shown: 'Waiting for Bo' },
    { name: 'on the preview start', mode: 'preview' as const, first: { status: 'available' }, shown: 'Start Forge' },
  ])('says so $name, and takes it back when a read answers', async ({ mode, first, shown }) => {
    let answer: () => Promise<unknown> = async () => first;
    const fetchForgeView = vi.fn(() => answer());
    renderMatch({ fetchForgeView, postForgeDecision: vi.fn() }, { mode });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText(shown)).toBeTruthy();
    answer = () => Promise.reject(new Error('Quillmere service error (502).'));
    await act(() => vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS - 1));
    expect(screen.queryByText(NOT_ANSWERING)).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByRole('alert').textContent).toBe(NOT_ANSWERING);
    expect(screen.getByText(shown)).toBeTruthy();
    answer = async () => first;
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(screen.queryByText(NOT_ANSWERING)).toBeNull();
  });
});

const NOT_ANSWERING = 'The match service is not answering. Still trying…';

describe('ForgeTable finished', () => {
  it('shows no league points that were not sent', async () => {
    renderMatch({
      fetchForgeView: vi.fn(async () => ({
        status: 'finished',
        winner: 'u-ann',
        league: { winBonus: 20 },
        leagueProgress: { rank: { tier: 'Bronze', remainingGames: 2 } },
      })),
      postForgeDecision: vi.fn(),
    });
    await screen.findByRole('heading', { name: 'Ann wins' });
    expect(screen.getByText('2 more verified games to qualify.')).toBeTruthy();
    expect(screen.queryByText(/league points/)).toBeNull();
  });

  it.each([
    { name: 'remaining games', rank: { tier: 'Gold' } },
    { name: 'points to the next tier', rank: { tier: 'Gold', remainingGames: 0, nextTier: 'Platinum' } },
  ])('says no qualification figure for a rank sent without its $name', async ({ rank }) => {
    renderMatch({
      fetchForgeView: vi.fn(async () => ({
        status: 'finished',
        winner: 'u-ann',
        leagueProgress: { rank, points: 310 },
      })),
      postForgeDecision: vi.fn(),
    });
    await screen.findByRole('heading', { name: 'Ann wins' });
    const box = document.querySelector('.forge-result__league')!;
    expect(box.textContent).toBe('Gold310 total league points');
  });
});

describe('ForgeTable seats', () => {
  it('leaves out a life and a hand count the service did not send', async () => {
    const { players } = viewWith();
    const bare = { ...players![1] } as Record<string, unknown>;
    delete bare.life;
    delete bare.handCount;
    delete bare.libraryCount;
    renderMatch({
      fetchForgeView: vi.fn(async () => viewWith({ players: [players![0], bare as never] })),
      postForgeDecision: vi.fn(),
    });
    await screen.findByRole('region', { name: 'Bo battlefield' });
    const header = (id: string) => document.querySelector(`.forge-seat-header[data-seat-id="${id}"]`)?.textContent;
    expect(header('u-bo')).not.toMatch(/in hand|life/);
    expect(screen.getByRole('group', { name: 'Bo zones' }).querySelector('.forge-pile')?.textContent).toBe('Library ');
    expect(header('u-ann')).toContain('7 in hand');
    expect(header('u-ann')).toContain('40 life');
  });
});

describe('ForgeTable over the whole window', () => {
  it("holds the page's notice beside the header's buttons, then at the end of the turn rail once the table is drawn", async () => {
    let view: unknown = { status: 'starting' };
    const onBack = renderMatch(
      { fetchForgeView: vi.fn(async () => view), postForgeDecision: vi.fn() },
      { mode: 'cube', lobbyName: 'Night · Cube duel', notice: <p>Deck submitted.</p> },
    );
    expect(screen.getByText('Vintage Cube · Forge')).toBeTruthy();
    expect(screen.getByText('Deck submitted.').closest('.forge-header__actions')).toBeTruthy();
    view = viewWith();
    await waitFor(() =>
      expect(screen.getByRole('navigation', { name: 'Turn timeline' }).textContent).toContain('Deck submitted.'),
    );
    expect(screen.getAllByText('Deck submitted.')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Back to bracket' }));
    await waitFor(() => expect(onBack).toHaveBeenCalledTimes(1));
  });
});
