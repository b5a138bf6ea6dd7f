// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, type RenderResult } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetLookups } from '../catalog/lookupCard';
import { silentCardService } from '../catalog/testing';
import { configureCardService } from '../catalog/settings';
import { createPlatform } from '../platform/createPlatform';
import { DRAFT_DATA_DAMAGED_TEXT, TableClosedError } from '../platform/errors';
import { DRAFT_SESSIONS_KEY } from '../platform/storage';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { CubePage, STARTING_MATCH_TEXT, type CubeForgeDuel } from './CubePage';
import type { DraftView } from '../draft/types';

// The page's own look-ups, over a `fetch` each test gives.
vi.mock('../catalog', async () => {
  const { FETCHING_CARDS_TEXT, lookupCards } =
    await vi.importActual<typeof import('../catalog/lookupCards')>('../catalog/lookupCards');
  return { watchCatalogCard: () => null, FETCHING_CARDS_TEXT, lookupCards };
});
// The duel itself is the table's business; here it only shows that it opened, and with what.
vi.mock('./CubeDuel', () => ({
  CubeDuel: ({ duel, notice }: { duel: { seats: { cards: { manaCost: string }[] }[] }; notice: ReactNode }) => (
    <>
      <p>Duel open · {duel.seats.map((seat) => seat.cards.length).join(' / ')} cards</p>
      {notice}
    </>
  ),
}));

afterEach(cleanup);

const CLOSED = 'This table is closed. Tables close after 5 minutes without player activity.';

async function setUp() {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const user = await platform.registerAccount('ann@example.com', 'ann', 'Ann Lee', 'password1');
  // The Forge client is the shell's to draw; here it shows what it was handed, and the way back.
  const renderForgeDuel = vi.fn((duel: CubeForgeDuel) => (
    <section aria-label="Forge duel">
      <h1>{duel.title}</h1>
      <button type="button" onClick={duel.onBack}>
        Back to bracket
      </button>
      {duel.notice}
    </section>
  ));
  const notify = vi.fn<(text: string, tone: 'error') => void>();
  const show = () =>
    render(
      <CubePage
        user={user}
        platform={platform}
        storage={device.storage}
        renderForgeDuel={renderForgeDuel}
        notice={<p>The notice outlet</p>}
        notify={notify}
        now={device.now}
      />,
    );
  return { device, platform, user, show, renderForgeDuel, notify };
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
    // The duel covers the whole window: it holds the page's notice.
    expect(screen.getByText('The notice outlet')).toBeTruthy();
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

  const tick = () => act(() => vi.advanceTimersByTimeAsync(0));
  const toMenu = async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Draft menu' }));
    await tick();
  };
  it.each([
    { way: 'stays on the page', away: async () => undefined, opened: 1 },
    { way: 'leaves the page', away: async (page: RenderResult) => page.unmount(), opened: 0 },
    { way: 'goes to the draft menu', away: toMenu, opened: 0 },
    {
      way: 'goes to the draft menu and opens the draft again',
      away: async () => {
        await toMenu();
        fireEvent.click(screen.getByRole('button', { name: /^Night/ }));
        await tick();
        expect(screen.getByRole('button', { name: 'Enter / resume duel' })).toBeTruthy();
      },
      opened: 0,
    },
  ])('opens the game when the start answers only if the user $way', async ({ away, opened }) => {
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
    await away(page);
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    answer({ gameId: 'forge-game-1', engine: 'forge' });
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(env.renderForgeDuel.mock.calls.length > 0).toBe(opened === 1);
  });

  it('says the start is on its way, then opens the Forge client over the page and comes back to the bracket', async () => {
    const env = await setUp();
    const draft = await playingDraft(env);
    let answer: (started: { gameId: string; engine: string }) => void = () => undefined;
    vi.spyOn(env.platform, 'startDraftMatch').mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    const page = env.show();
    await tick();
    fireEvent.click(screen.getByRole('button', { name: 'Enter / resume duel' }));
    await tick();
    // Said under the match's button, while every command waits; no word moves the bracket.
    const word = screen.getByRole('status');
    expect(word.textContent).toBe(STARTING_MATCH_TEXT);
    expect(word.closest('.cube-match')?.contains(screen.getByRole('button', { name: 'Enter / resume duel' }))).toBe(
      true,
    );
    await act(() => vi.advanceTimersByTimeAsync(14_000));
    expect(screen.getByRole('status').textContent).toBe(STARTING_MATCH_TEXT);

    answer({ gameId: 'forge-game-1', engine: 'forge' });
    await tick();
    // Drawn over the whole document, not inside the page, with the duel's title, seats and game.
    const duel = screen.getByRole('region', { name: 'Forge duel' });
    expect(page.container.contains(duel)).toBe(false);
    expect(duel.closest('.cube-duel')?.parentElement).toBe(document.body);
    expect(screen.queryByRole('heading', { name: 'Tournament bracket' })).toBeNull();
    const handed = env.renderForgeDuel.mock.lastCall![0];
    expect(handed).toMatchObject({ gameId: 'forge-game-1', title: 'Night · Cube duel' });
    const bot = draft.players.find((player) => player.id !== env.user.id)!;
    expect(Object.fromEntries(handed.seats.map((seat) => [seat.id, [seat.local, seat.cards.length]]))).toEqual({
      [env.user.id]: [true, 0],
      [bot.id]: [false, 0],
    });
    // The duel holds the page's notice: it covers the shell's own place for it.
    expect(duel.textContent).toContain('The notice outlet');

    fireEvent.click(screen.getByRole('button', { name: 'Back to bracket' }));
    await tick();
    expect(screen.getByRole('heading', { name: 'Tournament bracket' })).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'Forge duel' })).toBeNull();
    expect(screen.getByRole('status').textContent).toBe('');
    expect((screen.getByRole('button', { name: 'Enter / resume duel' }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe('a command whose answer comes after the page has gone', () => {
  it.each([
    { name: 'a refusal', failure: new Error('Deck building is closed.'), told: 'Deck building is closed.' },
    { name: 'a closed draft', failure: new TableClosedError(), told: CLOSED },
  ])('tells $name in the notice place, as it would on the page', async ({ failure, told }) => {
    const env = await setUp();
    const view = await buildingDraft(env);
    let refuse: (reason: unknown) => void = () => undefined;
    vi.spyOn(env.platform, 'sendDraftAction').mockImplementation(() => new Promise((_, reject) => (refuse = reject)));
    const page = env.show();
    fireEvent.click(await screen.findByRole('button', { name: `Add ${view.me.pool[0]}` }));
    const island = screen.getByLabelText('Island');
    fireEvent.change(island, { target: { value: '40' } });
    fireEvent.click(screen.getByRole('button', { name: /^Submit 4\d-card deck$/ }));
    page.unmount();
    refuse(failure);
    await waitFor(() => expect(env.notify).toHaveBeenCalledWith(told, 'error'));
    expect(env.notify).toHaveBeenCalledTimes(1);
  });

  it('tells nothing there while the page is shown: the error line says it', async () => {
    const env = await setUp();
    await buildingDraft(env);
    vi.spyOn(env.platform, 'sendDraftAction').mockRejectedValue(new Error('Deck building is closed.'));
    env.show();
    fireEvent.change(await screen.findByLabelText('Island'), { target: { value: '40' } });
    fireEvent.click(screen.getByRole('button', { name: 'Submit 40-card deck' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Deck building is closed.');
    expect(env.notify).not.toHaveBeenCalled();
  });
});

/** Lets every answer already given run its course. */
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

/** A promise that settles when the test says so. */
function held() {
  let release: () => void = () => undefined;
  const gate = new Promise<void>((resolve) => (release = resolve));
  return { gate, release };
}

type Env = Awaited<ReturnType<typeof setUp>>;
const activeKey = (env: Env) => `quillmere.cube.active.${env.user.id}`;

interface Opening {
  way: string;
  /** The platform operation whose answer opens the draft. */
  method: 'openNewDraft' | 'sendDraftAction' | 'fetchDraft';
  /** The draft "Late night" is the user's before the page is shown, to be opened from the list. */
  listed?: boolean;
  open: (env: Env) => Promise<void>;
}

/** The ways of opening a draft named "Late night" from the menu. */
const OPENINGS: Opening[] = [
  {
    way: 'creates a draft',
    method: 'openNewDraft',
    open: async () => {
      fireEvent.change(screen.getByLabelText('Lobby name'), { target: { value: 'Late night' } });
      fireEvent.click(screen.getByRole('button', { name: 'Create Vintage Cube lobby' }));
    },
  },
  {
    way: 'joins a draft by code',
    method: 'sendDraftAction',
    open: async (env) => {
      const other = await env.platform.registerAccount('bo@example.com', 'bo', 'Bo', 'password1');
      const draft = await env.platform.openNewDraft(other, 'Late night', 4);
      fireEvent.change(screen.getByLabelText('Lobby code'), { target: { value: draft.id } });
      fireEvent.click(screen.getByRole('button', { name: 'Join draft' }));
    },
  },
  {
    way: 'opens a draft of the list',
    method: 'fetchDraft',
    listed: true,
    open: async () => {
      fireEvent.click(await screen.findByRole('button', { name: /^Late night/ }));
    },
  },
];

describe('a draft opened from the menu', () => {
  it.each(OPENINGS)(
    'is not remembered when its answer comes after the user left: the user $way',
    async ({ method, listed, open }) => {
      const env = await setUp();
      if (listed) await env.platform.openNewDraft(env.user, 'Late night', 4);
      const page = env.show();
      await screen.findByRole('heading', { name: 'Create a draft' });
      const answer = held();
      const original = env.platform[method] as (...args: unknown[]) => Promise<DraftView>;
      vi.spyOn(env.platform, method).mockImplementationOnce(async (...args: unknown[]) => {
        // The service does the work at once; only its answer is slow.
        const done = original(...args);
        await answer.gate;
        return done;
      });
      await open(env);
      page.unmount();
      answer.release();
      await settle();
      expect(env.device.storage.getItem(activeKey(env))).toBeNull();

      // The next visit: the menu, with the draft the service keeps the user in among theirs.
      env.show();
      expect(await screen.findByRole('button', { name: /^Late night/ })).toBeTruthy();
      expect(screen.queryByText(/^Code /)).toBeNull();
    },
  );
});

describe('the look-up of the draft the user had open, answering late', () => {
  /** A stored open draft whose look-up is held; the other fetches answer at once. */
  async function withHeldLookup(listed = false) {
    const env = await setUp();
    const before = await env.platform.openNewDraft(env.user, 'Old night', 4);
    if (listed) await env.platform.openNewDraft(env.user, 'Late night', 4);
    env.device.storage.setItem(activeKey(env), before.id);
    const lookup = held();
    const original = env.platform.fetchDraft;
    let outcome: () => Promise<DraftView> = () => original(before.id, env.user);
    vi.spyOn(env.platform, 'fetchDraft').mockImplementationOnce(async () => {
      await lookup.gate;
      return outcome();
    });
    env.show();
    await screen.findByRole('heading', { name: 'Create a draft' });
    const answer = async (how?: () => Promise<DraftView>) => {
      if (how) outcome = how;
      lookup.release();
      await settle();
    };
    return { env, before, answer };
  }

  it.each(OPENINGS)(
    'leaves the draft opened meanwhile on screen and stored: the user $way',
    async ({ listed, open }) => {
      const { env, before, answer } = await withHeldLookup(listed);
      await open(env);
      await screen.findByText('Late night');
      const opened = env.device.storage.getItem(activeKey(env));
      expect(opened).not.toBe(before.id);
      await answer();
      expect(screen.getByText(`Code ${opened}`)).toBeTruthy();
      expect(screen.queryByText('Old night')).toBeNull();
      expect(env.device.storage.getItem(activeKey(env))).toBe(opened);
    },
  );

  it('leaves the menu the user went back to', async () => {
    const { env, answer } = await withHeldLookup();
    await OPENINGS[0].open(env);
    fireEvent.click(await screen.findByRole('button', { name: 'Draft menu' }));
    await answer();
    expect(screen.getByRole('heading', { name: 'Create a draft' })).toBeTruthy();
    expect(screen.queryByText(/^Code /)).toBeNull();
    expect(env.device.storage.getItem(activeKey(env))).toBeNull();
  });

  it.each([
    { name: 'a network failure', failure: new Error('Network error: the services could not be reached.') },
    { name: 'a closed draft', failure: new TableClosedError() },
  ])('says nothing of $name once another draft is open', async ({ failure }) => {
    const { env, answer } = await withHeldLookup();
    await OPENINGS[0].open(env);
    await screen.findByText('Late night');
    const opened = env.device.storage.getItem(activeKey(env));
    await answer(() => Promise.reject(failure));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(`Code ${opened}`)).toBeTruthy();
    expect(env.device.storage.getItem(activeKey(env))).toBe(opened);
  });
});

describe('the error line', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  const NETWORK = 'Network error: the services could not be reached.';

  it.each([
    { name: 'the list fails', fails: 'listDraftSessions' as const, failure: new Error(NETWORK), text: NETWORK },
    {
      name: 'the list fails without a message',
      fails: 'listDraftSessions' as const,
      failure: {},
      text: 'Could not load your drafts.',
    },
    { name: 'the open draft fails', fails: 'fetchDraft' as const, failure: new Error(NETWORK), text: NETWORK },
  ])('says only the sentence when $name', async ({ fails, failure, text }) => {
    const env = await setUp();
    env.device.storage.setItem(activeKey(env), 'ABCD1234');
    vi.spyOn(env.platform, fails).mockRejectedValueOnce(failure);
    env.show();
    // The stored draft that is gone is told on its own line beside the list's failure.
    await waitFor(() => expect(screen.getAllByRole('alert').map((line) => line.textContent)).toContain(text));
  });

  /** A waiting draft, open, under fake timers; its polls answer or fail as `polls` says, in turn. */
  async function openDraft(polls: Array<'answer' | 'fail'>) {
    const env = await setUp();
    const draft = await env.platform.openNewDraft(env.user, 'Night', 2);
    env.device.storage.setItem(activeKey(env), draft.id);
    const original = env.platform.fetchDraft;
    const fetch = vi.spyOn(env.platform, 'fetchDraft');
    for (const next of ['answer', ...polls]) {
      if (next === 'fail') fetch.mockRejectedValueOnce(new Error(NETWORK));
      else fetch.mockImplementationOnce(() => original(draft.id, env.user));
    }
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    env.show();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Gather your table')).toBeTruthy();
    return env;
  }
  const errorLine = () => screen.queryByRole('alert')?.textContent ?? null;
  const poll = () => act(() => vi.advanceTimersByTimeAsync(1_000));

  it('keeps a failed poll on the line until a poll answers', async () => {
    await openDraft(['fail', 'fail', 'answer']);
    await poll();
    expect(errorLine()).toBe(NETWORK);
    await poll();
    expect(errorLine()).toBe(NETWORK);
    await poll();
    expect(errorLine()).toBeNull();
  });

  it("keeps a command's refusal when a poll answers", async () => {
    const env = await openDraft(['fail', 'answer', 'answer']);
    await poll();
    expect(errorLine()).toBe(NETWORK);
    const refused = 'Only the host may add development players before drafting.';
    vi.spyOn(env.platform, 'sendDraftAction').mockRejectedValueOnce(new Error(refused));
    fireEvent.click(screen.getByRole('button', { name: 'Add dev player' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(errorLine()).toBe(refused);
    await poll();
    await poll();
    expect(errorLine()).toBe(refused);
  });
});

describe('"Your drafts" as far as the page knows them', () => {
  afterEach(() => {
    vi.useRealTimers();
  });
  const NETWORK = 'Network error: the services could not be reached.';
  const LIST_POLL_MS = 4_000;

  it('drops a failure once a poll lists the drafts, and says beside them when a later refresh fails', async () => {
    const env = await setUp();
    await env.platform.openNewDraft(env.user, 'Late night', 4);
    const list = vi.spyOn(env.platform, 'listDraftSessions').mockRejectedValueOnce(new Error(NETWORK));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    env.show();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alert').textContent).toBe(NETWORK);

    await act(() => vi.advanceTimersByTimeAsync(LIST_POLL_MS));
    expect(screen.getByRole('button', { name: /^Late night/ })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();

    list.mockRejectedValueOnce(new Error(NETWORK));
    await act(() => vi.advanceTimersByTimeAsync(LIST_POLL_MS));
    expect(screen.getByRole('button', { name: /^Late night/ })).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe(`This list could not be refreshed. ${NETWORK}`);

    await act(() => vi.advanceTimersByTimeAsync(LIST_POLL_MS));
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('an open local draft that ends', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  /** The user's open waiting draft, shown, under fake timers; `refuse` makes storage refuse the open draft's key. */
  async function openWaiting(refuse: boolean) {
    const env = await setUp();
    if (refuse) {
      const setItem = env.device.storage.setItem.bind(env.device.storage);
      env.device.storage.setItem = (key: string, value: string) => {
        if (key === activeKey(env)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        setItem(key, value);
      };
    }
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    env.show();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Create Vintage Cube lobby' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Gather your table')).toBeTruthy();
    return env;
  }

  it.each([
    {
      name: 'is gone, with storage that refuses to remember it',
      refuse: true,
      end: (env: Env) => env.device.storage.setItem(DRAFT_SESSIONS_KEY, '{}'),
      text: CLOSED,
    },
    {
      name: 'was lost to damaged data',
      refuse: false,
      end: (env: Env) => env.device.storage.setItem(DRAFT_SESSIONS_KEY, '{broken'),
      text: DRAFT_DATA_DAMAGED_TEXT,
    },
  ])('$name: the menu, with why', async ({ refuse, end, text }) => {
    const env = await openWaiting(refuse);
    end(env);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(screen.queryByText('Gather your table')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Create a draft' })).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe(text);
  });
});
