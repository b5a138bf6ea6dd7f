// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TableClosedError } from '../../platform/errors';
import { localTableKey } from '../../platform/storage';
import { SAVE_SET_ASIDE_TEXT, TABLE_BACKUP_KEY } from '../sync/localTableSave';
import { createTableSync } from '../sync/tableSync';
import type { ActiveGame } from '../sync/activeGame';
import { seat } from '../fixtures';
import { fakeHistoryService, fakeSyncDeps } from '../sync/fixtures';
import { CLOSED_TABLE_TEXT, HONOR_AWARDED_TEXT, RESULT_CONFIRMED_TEXT } from './endGame';
import type { TableServices } from './tableServices';
import { TableView } from './TableView';
import { LEAVE_WAIT_TEXT } from './useLeaveWhenSent';
import { POLL_INTERVAL_MS } from '../sync/tableSync';

// A saved table as JSON, damaged freely by the cases.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type SavedJson = Record<string, any>;

// Every catalog look-up is a draw of some card face: counting them by name shows which cards drew again.
const lookups: string[] = [];
vi.mock('./catalogFace', () => ({
  useCatalogFace: (name: string) => void lookups.push(name),
  useCatalogFaceLookup: (name: string) => ({ face: void lookups.push(name), asking: false }),
}));

// The screen's draws, counted through its top bar drawn by a wrapper that is not memoised: it draws
// whenever the screen does. The arrows layer's measuring is counted by its layout reads.
const draws = vi.hoisted(() => ({ screen: 0 }));
vi.mock('./TopBar', async (load) => {
  const { TopBar } = await load<typeof import('./TopBar')>();
  return {
    TopBar: (props: Parameters<typeof TopBar>[0]) => {
      draws.screen += 1;
      return <TopBar {...props} />;
    },
  };
});

// Role queries over a whole table are slow in jsdom when the suite runs in parallel.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  vi.useFakeTimers();
  lookups.length = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const game = (gameId: string): ActiveGame => ({
  players: [
    seat('p1', ['Forest', 'Island', 'Swamp'], { local: true, name: 'Ada' }),
    seat('bot-1', [], { name: 'Mira' }),
    seat('p3', ['Plains'], { name: 'Cy' }),
    seat('p4', [], { name: 'Dee' }),
  ],
  startingLife: 40,
  lobbyName: 'Lobby',
  gameId,
  seed: 0,
  engine: 'tabletop',
  leagueEligible: true,
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

function services(extra: Partial<TableServices> = {}): TableServices {
  return {
    online: true,
    completeGame: vi.fn(() => Promise.resolve({ status: 'pending', confirmations: 1 })),
    awardHonor: vi.fn(() => Promise.resolve({})),
    fetchForgeView: vi.fn(() => Promise.reject(new Error('no forge'))),
    ...extra,
  };
}

async function openOnline(svc: TableServices, history = fakeHistoryService()) {
  const { deps } = fakeSyncDeps('p1', {
    online: true,
    fetchGameActions: history.fetchGameActions,
    postGameAction: history.postGameAction,
  });
  const onLeave = vi.fn();
  render(
    <TableView
      game={game('g1')}
      services={svc}
      syncDeps={deps}
      onLeave={onLeave}
      renderForgePreview={() => <p>Forge client</p>}
    />,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  return { onLeave, history };
}

describe('the end-of-game agreement', () => {
  it('sends one result per double press and shows the pending, then the confirmed answer', async () => {
    const first = deferred<unknown>();
    const completeGame = vi.fn().mockReturnValueOnce(first.promise).mockResolvedValueOnce({ status: 'confirmed' });
    const svc = services({ completeGame });
    await openOnline(svc);
    fireEvent.click(screen.getByRole('button', { name: 'Leave game' }));
    const dialog = screen.getByRole('dialog', { name: 'End game' });
    const choices = within(dialog)
      .getAllByRole('button', { name: /Select winner/ })
      .map((b) => b.textContent);
    expect(choices).toEqual(['p1AdaSelect winner', 'p3CySelect winner', 'p4DeeSelect winner']);

    const main = within(dialog).getByRole('button', { name: 'Confirm / check result' });
    expect(main).toHaveProperty('disabled', true);
    fireEvent.click(within(dialog).getByRole('button', { name: /^Cy/ }));
    fireEvent.click(main);
    fireEvent.click(main);
    expect(completeGame).toHaveBeenCalledTimes(1);
    expect(completeGame).toHaveBeenCalledWith('g1', 'p3');
    expect(main.textContent).toBe('Saving…');
    // Leaving waits for the answer, so the player reads whether the result was recorded.
    const leave = within(dialog).getByRole('button', { name: 'Leave table' });
    expect(leave).toHaveProperty('disabled', true);
    await act(async () => first.resolve({ status: 'pending', confirmations: 1 }));
    expect(leave).toHaveProperty('disabled', false);
    expect(within(dialog).getByRole('status').textContent).toBe(
      '1/3 matching confirmations. Ask the other players to confirm the same result.',
    );

    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm / check result' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(within(dialog).getByRole('status').textContent).toBe(RESULT_CONFIRMED_TEXT);
    expect(within(dialog).getByRole('button', { name: 'Check result' })).toBeTruthy();
    expect(within(dialog).getByRole('button', { name: /^Cy/ })).toHaveProperty('disabled', true);
    const honours = within(dialog)
      .getAllByRole('button', { name: /^Honor / })
      .map((b) => b.textContent);
    expect(honours).toEqual(['Honor Cy', 'Honor Dee']);

    fireEvent.click(within(dialog).getByRole('button', { name: 'Honor Dee' }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Honor Dee' }));
    expect(leave).toHaveProperty('disabled', true);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(svc.awardHonor).toHaveBeenCalledTimes(1);
    expect(svc.awardHonor).toHaveBeenCalledWith('g1', 'p4');
    expect(within(dialog).getByRole('status').textContent).toBe(HONOR_AWARDED_TEXT);

    // Closing keeps the dialog's state.
    fireEvent.click(within(dialog).getByRole('button', { name: 'Back to table' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Leave game' }));
    expect(within(screen.getByRole('dialog')).getByRole('status').textContent).toBe(HONOR_AWARDED_TEXT);
  });

  it.each([
    { name: 'its own text', error: new TableClosedError('Gone'), text: 'Gone' },
    { name: 'the fallback without one', error: new Error(''), text: 'Could not save the result. Try again.' },
  ])('shows a failure with $name and stays usable', async ({ error, text }) => {
    const onLeaveSvc = services({ completeGame: vi.fn(() => Promise.reject(error)) });
    const { onLeave } = await openOnline(onLeaveSvc);
    fireEvent.click(screen.getByRole('button', { name: 'Leave game' }));
    fireEvent.click(screen.getByRole('button', { name: 'Draw — no winner' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm / check result' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('status').textContent).toBe(text);
    expect(screen.getByRole('button', { name: 'Confirm / check result' })).toHaveProperty('disabled', false);
    fireEvent.click(screen.getByRole('button', { name: 'Leave table' }));
    expect(onLeave).toHaveBeenCalledTimes(1);
  });
});

describe('leaving a table that is kept nowhere', () => {
  const duel = (gameId: string): ActiveGame => ({ ...game(gameId), players: game(gameId).players.slice(0, 2) });

  it.each([
    { name: 'a local four-seat table', table: game('g1'), online: false, back: 'Leave game', asks: true },
    { name: 'a four-seat table without a game id', table: game(''), online: true, back: 'Leave game', asks: true },
    { name: 'a saved local duel', table: duel('g1'), online: false, back: 'Back to bracket', asks: false },
    { name: 'an online duel', table: duel('g1'), online: true, back: 'Back to bracket', asks: false },
  ])('$name: asks first is $asks', ({ table, online, back, asks }) => {
    const onLeave = vi.fn();
    const { deps } = fakeSyncDeps('p1', { online });
    render(<TableView game={table} services={services({ online })} syncDeps={deps} onLeave={onLeave} />);
    fireEvent.click(screen.getByRole('button', { name: back }));
    expect(onLeave).toHaveBeenCalledTimes(asks ? 0 : 1);
    expect(screen.queryByRole('dialog', { name: 'Leave this game?' }) !== null).toBe(asks);
  });

  it.each([
    {
      way: 'Stay',
      stay: (dialog: HTMLElement) => fireEvent.click(within(dialog).getByRole('button', { name: 'Stay' })),
    },
    { way: 'Escape', stay: () => fireEvent.keyDown(document.activeElement!, { key: 'Escape' }) },
    { way: 'the backdrop', stay: (dialog: HTMLElement) => fireEvent.click(dialog.parentElement!) },
  ])('keeps every card where it was on $way, with the focus back on the way out', async ({ stay }) => {
    const onLeave = vi.fn();
    const { deps } = fakeSyncDeps('p1');
    const forests = seat('p1', [], { local: true, name: 'Ada', cards: [{ name: 'Forest', quantity: 10 }] });
    const table = { ...game('g1'), players: [forests, ...game('g1').players.slice(1)] };
    render(<TableView game={table} services={services({ online: false })} syncDeps={deps} onLeave={onLeave} />);
    fireEvent.click(screen.getByRole('button', { name: 'Draw opening hand' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    const board = document.querySelector('.commander-table')!.innerHTML;
    expect(document.querySelectorAll('.hand-row [data-card-id]')).toHaveLength(7);

    const leave = screen.getByRole('button', { name: 'Leave game' });
    leave.focus();
    fireEvent.click(leave);
    const dialog = screen.getByRole('dialog', { name: 'Leave this game?' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Stay' }));
    // The focus goes round the dialog's controls and never behind it.
    fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
    expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Close dialog' }));
    fireEvent.keyDown(document.activeElement!, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Stay' }));

    stay(dialog);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(leave);
    expect(document.querySelector('.commander-table')!.innerHTML).toBe(board);
    expect(onLeave).not.toHaveBeenCalled();

    fireEvent.click(leave);
    fireEvent.click(screen.getByRole('button', { name: 'Leave table' }));
    expect(onLeave).toHaveBeenCalledTimes(1);
  });
});

describe('an online table before its history is read', () => {
  it('shows its wait and then its failure in place of a fresh board, and the game once a poll answers', async () => {
    const history = fakeHistoryService();
    history.append('other-1', { type: 'CHANGE_LIFE', playerId: 'p1', delta: -7 });
    const release = history.holdFetches();
    const { onLeave } = await openOnline(services(), history);
    const board = () => document.querySelector('.commander-table');
    expect(board()).toBeNull();
    expect(screen.getByRole('status').textContent).toBe('Restoring the table…Please wait for the shared game history.');

    history.failFetches(new Error('The services could not be reached.'));
    await act(async () => release());
    expect(board()).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe(
      'Reconnecting — actions paused' + 'The services could not be reached.',
    );
    expect(screen.queryByText('40')).toBeNull();

    history.failFetches(undefined);
    await act(() => vi.advanceTimersByTimeAsync(140));
    expect(board()).not.toBeNull();
    expect(screen.getAllByText('33').length).toBeGreaterThan(0);
    expect(onLeave).not.toHaveBeenCalled();
  });

  it('its way back is there while it waits', async () => {
    const history = fakeHistoryService();
    history.holdFetches();
    await openOnline(services(), history);
    fireEvent.click(screen.getByRole('button', { name: 'Leave game' }));
    expect(screen.getByRole('dialog', { name: 'End game' })).toBeTruthy();
  });
});

describe('leaving, closing and the Forge preview', () => {
  it('replaces a closed table by the closed screen, whatever the error said', async () => {
    const history = fakeHistoryService();
    history.failFetches(new TableClosedError('Lobby expired'));
    const { onLeave } = await openOnline(services(), history);
    const closed = screen.getByRole('main', { name: 'Closed tabletop' });
    expect(within(closed).getByRole('status').textContent).toBe(CLOSED_TABLE_TEXT);
    fireEvent.click(within(closed).getByRole('button', { name: 'Back to home' }));
    expect(onLeave).toHaveBeenCalledTimes(1);
  });

  it.each([
    {
      seats: 1,
      local: 0,
      cubeId: undefined,
      back: 'Back to home',
      text: 'This game cannot be played on the tabletop with 1 seat. Tables require two or four players.',
    },
    {
      seats: 3,
      local: 0,
      cubeId: undefined,
      back: 'Back to home',
      text: 'This game cannot be played on the tabletop with 3 seats. Tables require two or four players.',
    },
    {
      seats: 5,
      local: 0,
      cubeId: 'draft-1',
      back: 'Back to bracket',
      text: 'This game cannot be played on the tabletop with 5 seats. Tables require two or four players.',
    },
    { seats: 4, local: -1, cubeId: undefined, back: 'Back to home', text: 'This game has no seat of yours.' },
    { seats: 2, local: -1, cubeId: 'draft-1', back: 'Back to bracket', text: 'This game has no seat of yours.' },
  ])(
    'a game started with $seats seats, local seat $local, says why and goes back',
    ({ seats, local, cubeId, back, text }) => {
      const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const onLeave = vi.fn();
      const { deps } = fakeSyncDeps('p1', { online: true });
      const players = Array.from({ length: seats }, (_, i) => seat(`p${i + 1}`, ['Forest'], { local: i === local }));
      render(
        <TableView
          game={{ ...game('lobby-9'), players }}
          cubeId={cubeId}
          services={services()}
          syncDeps={deps}
          onLeave={onLeave}
        />,
      );
      expect(screen.getByRole('alert').textContent).toBe(text);
      expect(screen.queryByRole('heading', { name: 'This screen could not be shown.' })).toBeNull();
      fireEvent.click(screen.getByRole('button', { name: back }));
      expect(onLeave).toHaveBeenCalledTimes(1);
      expect(errors).not.toHaveBeenCalled();
      errors.mockRestore();
    },
  );

  it('offers the Forge preview once its view answers, and none when it fails', async () => {
    const fetchForgeView = vi.fn(() => Promise.resolve({}));
    await openOnline(services({ fetchForgeView }));
    fireEvent.click(screen.getByRole('button', { name: 'Forge preview' }));
    expect(screen.getByText('Forge client')).toBeTruthy();
    expect(fetchForgeView).toHaveBeenCalledTimes(1);
    cleanup();
    await openOnline(services());
    expect(screen.queryByRole('button', { name: 'Forge preview' })).toBeNull();
  });
});

describe('the ways off an online table', () => {
  type Post = { resolve: (value?: unknown) => void; reject: (error: unknown) => void };
  const duel: ActiveGame = { ...game('g1'), players: game('g1').players.slice(0, 2) };

  /** An online table whose sends wait for the test; the Forge preview is offered. */
  async function openWithSlowSends(
    table: ActiveGame,
    svc = services({ fetchForgeView: vi.fn(() => Promise.resolve({})) }),
  ) {
    const history = fakeHistoryService();
    const posts: Post[] = [];
    const { deps } = fakeSyncDeps('p1', {
      online: true,
      fetchGameActions: history.fetchGameActions,
      postGameAction: () => new Promise((resolve, reject) => posts.push({ resolve, reject })),
    });
    const onLeave = vi.fn();
    render(
      <TableView
        game={table}
        services={svc}
        syncDeps={deps}
        onLeave={onLeave}
        renderForgePreview={() => <p>Forge client</p>}
      />,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    const loseLife = () => fireEvent.click(screen.getByRole('button', { name: 'Lose one life' }));
    return { onLeave, posts, loseLife };
  }
  const answer = async (post: Post, error?: unknown) => {
    await act(async () => (error === undefined ? post.resolve({}) : post.reject(error)));
    await act(() => vi.advanceTimersByTimeAsync(0));
  };

  it.each([
    { way: 'Back to bracket', gone: (onLeave: () => void) => expect(onLeave).toHaveBeenCalledTimes(1) },
    { way: 'Forge preview', gone: () => expect(screen.getByText('Forge client')).toBeTruthy() },
  ])('$way waits for two quick actions, with a word, and goes once both are through', async ({ way, gone }) => {
    const { onLeave, posts, loseLife } = await openWithSlowSends(duel);
    loseLife();
    loseLife();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: way }));
    expect(onLeave).not.toHaveBeenCalled();
    expect(screen.getByRole('status').textContent).toBe(LEAVE_WAIT_TEXT);
    for (const name of ['Back to bracket', 'Forge preview'])
      expect(screen.getByRole('button', { name })).toHaveProperty('disabled', true);

    await answer(posts[0]);
    expect(screen.queryByText('Forge client')).toBeNull();
    expect(posts).toHaveLength(2);
    await answer(posts[1]);
    gone(onLeave);
  });

  it('a refused action keeps the player at the table with its text; the next press goes at once', async () => {
    const { onLeave, posts, loseLife } = await openWithSlowSends(duel);
    loseLife();
    loseLife();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Back to bracket' }));
    await answer(posts[0]);
    await answer(posts[1], new Error('Not your turn'));
    expect(onLeave).not.toHaveBeenCalled();
    expect(document.querySelector('.game-sync-notice')!.textContent).toContain('Not your turn');
    expect(screen.queryByText(LEAVE_WAIT_TEXT)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Back to bracket' }));
    expect(onLeave).toHaveBeenCalledTimes(1);
  });

  it('"Leave table" of the agreement says it waits, and tells a refusal in the dialog', async () => {
    const { onLeave, posts, loseLife } = await openWithSlowSends(game('g1'));
    loseLife();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Leave game' }));
    const dialog = screen.getByRole('dialog', { name: 'End game' });
    const leave = within(dialog).getByRole('button', { name: 'Leave table' });
    fireEvent.click(leave);
    expect(within(dialog).getByRole('status').textContent).toBe(LEAVE_WAIT_TEXT);
    expect(leave).toHaveProperty('disabled', true);
    await answer(posts[0], new Error('The game has moved on.'));
    expect(onLeave).not.toHaveBeenCalled();
    expect(within(dialog).getByRole('alert').textContent).toBe('The game has moved on.');
    fireEvent.click(leave);
    expect(onLeave).toHaveBeenCalledTimes(1);
  });

  it('an agreement whose table closes while the result is on its way reads the answer, then shows the closed screen', async () => {
    const result = deferred<unknown>();
    const history = fakeHistoryService();
    const svc = services({ completeGame: vi.fn(() => result.promise) });
    await openOnline(svc, history);
    fireEvent.click(screen.getByRole('button', { name: 'Leave game' }));
    const dialog = screen.getByRole('dialog', { name: 'End game' });
    fireEvent.click(within(dialog).getByRole('button', { name: /^Cy/ }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm / check result' }));
    // Every way out of the dialog is held while the answer is on its way.
    for (const name of ['Back to table', 'Back to game', 'Leave table'])
      expect(within(dialog).getByRole('button', { name })).toHaveProperty('disabled', true);

    history.failFetches(new TableClosedError());
    await act(() => vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS));
    expect(screen.getByRole('dialog', { name: 'End game' })).toBe(dialog);
    await act(async () => result.resolve({ status: 'confirmed' }));
    expect(within(dialog).getByRole('status').textContent).toBe(RESULT_CONFIRMED_TEXT);

    fireEvent.click(within(dialog).getByRole('button', { name: 'Back to table' }));
    expect(within(screen.getByRole('main', { name: 'Closed tabletop' })).getByRole('status').textContent).toBe(
      CLOSED_TABLE_TEXT,
    );
  });
});

describe('the board', () => {
  it("never names another player's face-down card and draws only the card that changed", async () => {
    const history = fakeHistoryService();
    history.append('o1', { type: 'DRAW_CARD', playerId: 'p1', count: 3 });
    history.append('o2', { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'battlefield', x: 20, y: 20 });
    history.append('o3', { type: 'MOVE_CARD', cardId: 'p1-card-1', zone: 'battlefield', x: 60, y: 20 });
    history.append('o4', { type: 'DRAW_CARD', playerId: 'p3' });
    history.append('o5', { type: 'MOVE_CARD', cardId: 'p3-card-0', zone: 'battlefield', x: 30, y: 30 });
    history.append('o6', { type: 'TOGGLE_FACE_DOWN', cardId: 'p3-card-0' });
    await openOnline(services(), history);

    const theirs = screen.getByRole('region', { name: 'Cy battlefield' });
    const hidden = within(theirs).getByRole('button', { name: 'Face-down card' });
    fireEvent.mouseEnter(hidden);
    // The log may name it from before it was turned (the move was public); the board and preview never do.
    expect(document.querySelector('.commander-table')?.textContent).not.toContain('Plains');
    expect(screen.getByRole('region', { name: 'Card preview' }).textContent).not.toContain('Plains');
    expect(screen.getByRole('region', { name: 'Card preview' }).querySelector('img')?.getAttribute('alt')).toBe(
      'Face-down card',
    );

    lookups.length = 0;
    history.append('o7', { type: 'TAP_CARD', cardId: 'p1-card-0' });
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(screen.getByRole('button', { name: 'Forest, tapped' })).toBeTruthy();
    expect(lookups).toContain('Forest');
    expect(lookups).not.toContain('Island');
  });

  it('hovers and pins a card by drawing the preview only; the tap draws the board', async () => {
    const history = fakeHistoryService();
    history.append('o1', { type: 'DRAW_CARD', playerId: 'p1', count: 2 });
    history.append('o2', { type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'battlefield', x: 20, y: 20 });
    history.append('o3', { type: 'MOVE_CARD', cardId: 'p1-card-1', zone: 'battlefield', x: 60, y: 20 });
    history.append('o4', {
      type: 'ADD_ARROW',
      arrow: { id: 'a1', from: { kind: 'card', id: 'p1-card-0' }, to: { kind: 'card', id: 'p1-card-1' } },
    });
    await openOnline(services(), history);
    const forest = screen.getByRole('button', { name: 'Forest' });
    const preview = screen.getByRole('region', { name: 'Card preview' });
    const layoutReads = vi.spyOn(Element.prototype, 'getBoundingClientRect');
    const before = draws.screen;
    lookups.length = 0;

    // Hover, then the two clicks of a double-click: pinned, then unpinned.
    fireEvent.mouseEnter(forest);
    expect(preview.textContent).toContain('Forest');
    fireEvent.click(forest);
    expect(within(preview).getByRole('button', { name: 'Unpin preview' })).toBeTruthy();
    fireEvent.mouseLeave(forest);
    expect(preview.textContent).toContain('Forest');
    fireEvent.click(forest);
    expect(within(preview).queryByRole('button', { name: 'Unpin preview' })).toBeNull();
    expect(draws.screen).toBe(before);
    expect(layoutReads).not.toHaveBeenCalled();
    expect(lookups.every((name) => name === 'Forest' || name === '')).toBe(true);

    fireEvent.doubleClick(forest);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('button', { name: 'Forest, tapped' })).toBeTruthy();
    expect(draws.screen).toBeGreaterThan(before);
    expect(layoutReads).toHaveBeenCalled();
    layoutReads.mockRestore();
  });
});

describe('a saved local table', () => {
  const duel: ActiveGame = {
    players: [seat('p1', ['Forest', 'Island'], { local: true, name: 'Ada' }), seat('p2', ['Swamp'], { name: 'Bo' })],
    startingLife: 20,
    lobbyName: 'Duel',
    gameId: 'lobby-5',
    seed: 0,
    engine: 'tabletop',
    leagueEligible: false,
  };
  const KEY = localTableKey('lobby-5', 'p1');
  const FAULT = { name: 'This screen could not be shown.' };

  /** A duel played a little and saved, its save then changed by the test. */
  async function savedDuel(change: (json: SavedJson) => void) {
    const { deps, storage } = fakeSyncDeps('p1');
    const first = createTableSync({ ...duel, gameId: duel.gameId }, deps);
    await first.dispatchTableAction({ type: 'MOVE_CARD', cardId: 'p1-card-0', zone: 'battlefield', x: 20, y: 30 });
    await first.dispatchTableAction({ type: 'SET_NAMED_COUNTER', cardId: 'p1-card-0', name: 'charge', value: 2 });
    await first.dispatchTableAction({
      type: 'ADD_ARROW',
      arrow: { id: 'a1', from: { kind: 'card', id: 'p1-card-0' }, to: { kind: 'player', id: 'p2' } },
    });
    const json = JSON.parse(storage.getItem(KEY)!);
    change(json);
    storage.setItem(KEY, JSON.stringify(json));
    return { deps, storage, text: JSON.stringify(json) };
  }

  function openDuel(deps: ReturnType<typeof fakeSyncDeps>['deps']) {
    render(<TableView game={duel} services={services({ online: false })} syncDeps={deps} onLeave={() => undefined} />);
  }

  it.each([
    { name: 'an empty players map', change: (json: SavedJson) => (json.players = {}) },
    { name: 'an empty local player', change: (json: SavedJson) => (json.players.p1 = {}) },
    { name: 'a null mana pool', change: (json: SavedJson) => (json.players.p1.manaPool = null) },
    {
      name: 'a battlefield card with a null palette',
      change: (json: SavedJson) => (json.cards['p1-card-0'].palette = null),
    },
    {
      name: 'an object as a card name',
      change: (json: SavedJson) => (json.cards['p1-card-0'].name = { en: 'Forest' }),
    },
    { name: 'null named counters', change: (json: SavedJson) => (json.cards['p1-card-0'].namedCounters = null) },
    { name: 'an empty arrow', change: (json: SavedJson) => json.arrows.push({}) },
  ])('with $name draws a table, not the fault panel', async ({ change }) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { deps } = await savedDuel(change);
    openDuel(deps);
    expect(screen.queryByRole('heading', FAULT)).toBeNull();
    expect(screen.getByRole('main', { name: 'Cube tabletop' })).toBeTruthy();
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  it('draws a table, never the fault panel, whatever is damaged in the save', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { text } = await savedDuel(() => undefined);
    const paths: (string | number)[][] = [];
    const walk = (value: unknown, path: (string | number)[]) => {
      if (path.length > 0) paths.push(path);
      if (typeof value === 'object' && value !== null)
        for (const [key, item] of Object.entries(value))
          walk(item, [...path, Array.isArray(value) ? Number(key) : key]);
    };
    walk(JSON.parse(text), []);
    const junk = fc.constantFrom(null, 'x', '', -1, 1e308, true, {}, [], { id: 'p1' }, [null, null]);
    await fc.assert(
      fc.asyncProperty(
        fc.array(fc.tuple(fc.nat(paths.length - 1), junk), { minLength: 1, maxLength: 3 }),
        async (changes) => {
          const { deps } = await savedDuel((json) => {
            for (const [index, value] of changes) {
              let parent: SavedJson | undefined = json;
              for (const key of paths[index].slice(0, -1)) parent = parent?.[key];
              if (typeof parent === 'object' && parent !== null) parent[paths[index].at(-1)!] = structuredClone(value);
            }
          });
          openDuel(deps);
          expect(document.querySelector('.screen-fault')).toBeNull();
          expect(document.querySelector('main[aria-label="Cube tabletop"]')).not.toBeNull();
          cleanup();
        },
      ),
      { numRuns: 40 },
    );
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  it('"Reload screen" after a fault sets the save aside and opens a new table, kept first', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const faults = new Set(['table']);
    (globalThis as { __qmTestFaults?: unknown }).__qmTestFaults = faults;
    try {
      const { deps, storage, text } = await savedDuel(() => undefined);
      openDuel(deps);
      expect(screen.getByRole('heading', FAULT)).toBeTruthy();
      faults.clear();
      fireEvent.click(screen.getByRole('button', { name: 'Reload screen' }));
      expect(screen.queryByRole('heading', FAULT)).toBeNull();
      expect(screen.getByRole('status').textContent).toContain(SAVE_SET_ASIDE_TEXT);
      expect(screen.queryByRole('button', { name: 'Forest' })).toBeNull();
      expect(storage.getItem(TABLE_BACKUP_KEY)).toBe(text);
    } finally {
      delete (globalThis as { __qmTestFaults?: unknown }).__qmTestFaults;
      errors.mockRestore();
    }
  });
});
