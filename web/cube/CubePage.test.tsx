// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetLookups } from '../catalog/lookupCard';
import { silentCardService } from '../catalog/testing';
import { configureCardService } from '../catalog/settings';
import { createPlatform } from '../platform/createPlatform';
import { DRAFT_SESSIONS_KEY } from '../platform/storage';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { CubePage, type StartCubeGame } from './CubePage';
import type { DraftView } from '../draft/types';

// The page's own look-ups, over a `fetch` each test gives.
vi.mock('../catalog', async () => {
  const { FETCHING_CARDS_TEXT, lookupCards } =
    await vi.importActual<typeof import('../catalog/lookupCards')>('../catalog/lookupCards');
  return { watchCatalogCard: () => null, FETCHING_CARDS_TEXT, lookupCards };
});
// The duel itself is the table's business; here it only shows that it opened, and with what.
vi.mock('./CubeDuel', () => ({
  CubeDuel: ({ duel }: { duel: { seats: { cards: { manaCost: string }[] }[] } }) => (
    <p>Duel open · {duel.seats.map((seat) => seat.cards.length).join(' / ')} cards</p>
  ),
}));

afterEach(cleanup);

const CLOSED = 'This table is closed. Tables close after 5 minutes without player activity.';

async function setUp() {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const user = await platform.registerAccount('ann@example.com', 'ann', 'Ann Lee', 'password1');
  const onStartGame = vi.fn<StartCubeGame>();
  const show = () =>
    render(
      <CubePage user={user} platform={platform} storage={device.storage} onStartGame={onStartGame} now={device.now} />,
    );
  return { device, platform, user, show, onStartGame };
}

/** A two-seat draft with a dev player, its decks submitted, at its bracket. */
async function playingDraft(env: Awaited<ReturnType<typeof setUp>>): Promise<DraftView> {
  const view = await buildingDraft(env);
  const playing = await env.platform.sendDraftAction(view.id, env.user, {
    type: 'deck',
    cards: Array.from({ length: 40 }, () => 'Island'),
  });
  expect(playing.phase).toBe('playing');
  return playing;
}

/** A two-seat draft with a dev player, drafted to the end, open for deck building. */
async function buildingDraft(env: Awaited<ReturnType<typeof setUp>>): Promise<DraftView> {
  const { platform, user, device } = env;
  let view = await platform.openNewDraft(user, 'Night', 2);
  view = await platform.sendDraftAction(view.id, user, { type: 'add-dev' });
  view = await platform.sendDraftAction(view.id, user, { type: 'start' });
  while (view.phase === 'drafting') {
    view = await platform.sendDraftAction(view.id, user, {
      type: 'pick',
      card: view.pack[0],
      round: view.round,
      pick: view.pick,
    });
  }
  device.storage.setItem(`quillmere.cube.active.${user.id}`, view.id);
  return view;
}

describe('CubePage', () => {
  it('forgets a stored draft that is gone: the menu with the closed text, the stored id removed', async () => {
    const env = await setUp();
    env.device.storage.setItem(`quillmere.cube.active.${env.user.id}`, 'GONE1234');
    env.show();
    await screen.findByText(CLOSED);
    expect(screen.getByRole('heading', { name: 'Create a draft' })).toBeTruthy();
    expect(env.device.storage.getItem(`quillmere.cube.active.${env.user.id}`)).toBeNull();
  });

  it('says an unknown join code is not found, as the lobby page does, and joins a known one', async () => {
    const env = await setUp();
    const other = await env.platform.registerAccount('bo@example.com', 'bo', 'Bo', 'password1');
    const draft = await env.platform.openNewDraft(other, 'Bo night', 4);
    env.show();
    const code = await screen.findByLabelText('Lobby code');
    fireEvent.change(code, { target: { value: 'NOPE1234' } });
    fireEvent.click(screen.getByRole('button', { name: 'Join draft' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Lobby code not found.');
    expect(screen.queryByText(CLOSED)).toBeNull();
    fireEvent.change(code, { target: { value: ` ${draft.id.toLowerCase()} ` } });
    fireEvent.click(screen.getByRole('button', { name: 'Join draft' }));
    await screen.findByText('Gather your table');
  });

  it('pings edits of the deck at most once per 30 seconds', async () => {
    const env = await setUp();
    const view = await buildingDraft(env);
    expect(view.phase).toBe('building');
    const send = vi.spyOn(env.platform, 'sendDraftAction');
    env.show();
    const text = await screen.findByLabelText('Cube deck text');
    const pings = () => send.mock.calls.filter(([, , action]) => action.type === 'edit-deck').length;
    fireEvent.change(text, { target: { value: '1' } });
    fireEvent.change(text, { target: { value: '1 S' } });
    fireEvent.click(screen.getAllByRole('button', { name: /^Add / })[0]);
    expect(pings()).toBe(1);
    env.device.advance(30_000);
    fireEvent.change(text, { target: { value: '1 So' } });
    expect(pings()).toBe(2);
  });

  it('imports a deck text into the working deck and keeps submit disabled below 40 cards', async () => {
    const env = await setUp();
    const view = await buildingDraft(env);
    env.show();
    fireEvent.change(await screen.findByLabelText('Cube deck text'), {
      target: { value: `4 Island\n1 ${view.me.pool[0]}` },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Replace main deck from text' }));
    expect(screen.getByText('Main deck · 5')).toBeTruthy();
    expect((screen.getByLabelText('Island') as HTMLInputElement).value).toBe('4');
    expect((screen.getByRole('button', { name: 'Submit 5-card deck' }) as HTMLButtonElement).disabled).toBe(true);
    expect(JSON.parse(env.device.storage.getItem(`quillmere.cube.active.${env.user.id}.deck.${view.id}`)!)).toEqual([
      view.me.pool[0],
      'Island',
      'Island',
      'Island',
      'Island',
    ]);
    fireEvent.change(screen.getByLabelText('Cube deck text'), { target: { value: '1 Not A Pool Card' } });
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    try {
      fireEvent.click(screen.getByRole('button', { name: 'Replace main deck from text' }));
      expect(screen.getByRole('alert').textContent).toBe('Not in your pool: Not A Pool Card');
      // Low in its own scrolling column: brought into view.
      expect(scrolled).toEqual([screen.getByRole('alert')]);
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
    expect(screen.getByText('Main deck · 5')).toBeTruthy();
  });

  it('keeps an open local draft alive while it is polled', async () => {
    const env = await setUp();
    const view = await buildingDraft(env);
    env.show();
    await screen.findByLabelText('Cube deck text');
    // Four minutes of thinking, then the poll: the draft's activity moves to now.
    await act(async () => env.device.advance(240_000));
    await waitFor(
      () => {
        const stored = JSON.parse(env.device.storage.getItem(DRAFT_SESSIONS_KEY)!);
        expect(stored[view.id].lastActivityAt).toBe(env.device.now());
      },
      { timeout: 3_000 },
    );
  });
});

describe('entering a duel while the card service does not answer', () => {
  beforeEach(() => {
    forgetLookups();
    configureCardService({ requestInterval: 100 });
    silentCardService();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  const enterDuel = async () => {
    const env = await setUp();
    await playingDraft(env);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    env.show();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Enter / resume duel' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    return env;
  };
  const menuButton = () => screen.getByRole('button', { name: 'Draft menu' }) as HTMLButtonElement;
  const waitingWord = () => screen.queryByRole('status')?.textContent || null;

  it('says it is still fetching card data after a few seconds, then opens the duel as on a failed service', async () => {
    await enterDuel();
    expect(waitingWord()).toBeNull();
    expect(menuButton().disabled).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(3_000));
    expect(waitingWord()).toBe('Still fetching card data from the card service…');
    // Said in the panel of the match being entered, under its button.
    const panel = screen.getByRole('status').closest('.cube-match');
    expect(panel?.contains(screen.getByRole('button', { name: 'Enter / resume duel' }))).toBe(true);
    expect(screen.queryByText(/^Duel open/)).toBeNull();
    // Every look-up has given up well within the wait limit: the duel opens without mana costs.
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(screen.getByText('Duel open · 40 / 40 cards')).toBeTruthy();
  });

  it('goes back to the menu from a waiting entry at once, and the entry opens nothing later', async () => {
    const env = await enterDuel();
    await act(() => vi.advanceTimersByTimeAsync(3_000));
    fireEvent.click(menuButton());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('heading', { name: 'Create a draft' })).toBeTruthy();
    expect(waitingWord()).toBeNull();
    expect((screen.getByRole('button', { name: 'Join draft' }) as HTMLButtonElement).disabled).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(screen.queryByText(/^Duel open/)).toBeNull();
    expect(env.device.storage.getItem(`quillmere.cube.active.${env.user.id}`)).toBeNull();
  });
});

describe('entering a Forge duel whose start is slow', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    { way: 'stays on the page', leaves: false, opened: 1 },
    { way: 'leaves the page', leaves: true, opened: 0 },
  ])('opens the game when the start answers only if the user $way', async ({ leaves, opened }) => {
    const env = await setUp();
    await playingDraft(env);
    let answer: (started: { gameId: string; engine: string }) => void = () => undefined;
    const start = vi
      .spyOn(env.platform, 'startDraftMatch')
      .mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    const page = env.show();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Enter / resume duel' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(start).toHaveBeenCalledTimes(1);
    if (leaves) page.unmount();
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    answer({ gameId: 'forge-game-1', engine: 'forge' });
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(env.onStartGame).toHaveBeenCalledTimes(opened);
    if (opened)
      expect(env.onStartGame.mock.calls[0].slice(1)).toEqual([
        20,
        'Night · Cube duel',
        'forge-game-1',
        expect.any(Number),
        'forge',
        false,
      ]);
  });
});
