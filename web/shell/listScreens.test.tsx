// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import type { Deck, Lobby, UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { knownList, type ListState } from '../shared/listState';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { waitingLobby } from './fixtures';
import { FriendsPage } from './FriendsPage';
import { HomePage } from './HomePage';
import { LobbyBrowser } from './LobbyBrowser';
import type { ShellPageProps } from './shellPage';

vi.mock('../catalog', () => ({
  CardArtwork: ({ name }: { name: string }) => <span>{name}</span>,
  ArtworkPicker: () => null,
}));

const FAILURE = 'The services could not be reached.';
const me: UserProfile = { id: 'me', username: 'me', displayName: 'Me' };
const bo: UserProfile = { id: 'bo', username: 'bo', displayName: 'Bo Reyes', presence: 'online', leaguePoints: 40 };
const lobby = (id: string, fields: Partial<Lobby> = {}): Lobby =>
  waitingLobby({ id, code: id, name: `Table ${id}`, ...fields });
const deck: Deck = {
  id: 'd1',
  ownerId: 'me',
  name: 'Goblins',
  commander: 'Krenko, Mob Boss',
  format: 'Commander',
  cards: [{ name: 'Sol Ring', quantity: 1 }],
  updatedAt: 0,
};

type State = 'asking' | 'failed' | 'empty' | 'some';

/** Every list the pages ask for, answering as the state says: never, with a failure, none or one. */
function listsThat(state: State) {
  const answer =
    <T,>(some: T) =>
    () => {
      if (state === 'asking') return new Promise<never>(() => undefined);
      if (state === 'failed') return Promise.reject(new Error(FAILURE));
      return Promise.resolve(state === 'empty' ? ([] as T[]) : [some]);
    };
  const friendsOf = () =>
    answer(0)().then((rows) =>
      rows.length === 0
        ? { friends: [], requests: [] }
        : {
            friends: [bo],
            requests: [
              {
                friendship: { id: 'f1', fromId: 'ann', toId: 'me', status: 'pending' },
                from: { id: 'ann', username: 'ann', displayName: 'Ann Lee' },
              },
            ],
          },
    );
  const decks: ListState<Deck> =
    state === 'asking'
      ? { status: 'asking' }
      : state === 'failed'
        ? { status: 'failed', error: new Error(FAILURE) }
        : knownList(state === 'empty' ? [] : [deck]);
  return {
    decks,
    platform: {
      listPublicLobbies: answer(lobby('open')),
      listActiveGames: answer(lobby('forge', { status: 'in-game', engine: 'forge', hostId: 'me', interrupted: true })),
      fetchLeaderboard: answer(bo),
      pendingInvites: answer({
        invite: { id: 'i1', lobbyId: 'l', fromId: 'bo', toId: 'me', createdAt: 0 },
        lobby: lobby('invited'),
        from: bo,
      }),
      friendsOf,
    },
  };
}

function renderPage(state: State, page: (props: ShellPageProps) => React.ReactNode, overrides: object = {}) {
  const device = fakeEnvironment();
  const lists = listsThat(state);
  const platform = { ...createPlatform(device.env), ...lists.platform, ...overrides } as ReturnType<
    typeof createPlatform
  >;
  const props: ShellPageProps = {
    user: me,
    decks: lists.decks,
    revision: 0,
    notify: vi.fn(),
    refresh: vi.fn(),
    openLobby: vi.fn(),
    goTo: vi.fn(),
    onStartGame: vi.fn(),
    onUserUpdated: vi.fn(),
    onSignOut: vi.fn(),
  };
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>{page(props)}</NoticePlace>
    </PlatformProvider>,
  );
  return act(() => vi.advanceTimersByTimeAsync(0));
}

/** What a section says: its note, its empty sentence or failure, and the names of its rows. */
const said = (name: string) => {
  const section = screen.queryByRole('region', { name });
  if (!section) return null;
  return [
    ...section.querySelectorAll('.section-title__note, .empty-note, [role="alert"], li strong, .person-row__name'),
  ]
    .map((node) => node.textContent?.trim())
    .join(' | ');
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the home page says of each list only what it knows', () => {
  it.each<{ state: State; shown: Record<string, string | null> }>([
    {
      state: 'asking',
      shown: {
        'Your Forge tables': null,
        'Public lobbies': '',
        'Friends online': '',
        'Recent decks': '',
        Invites: '',
        'Commander league': 'Forge results',
      },
    },
    {
      state: 'failed',
      shown: {
        'Your Forge tables': `Commander | ${FAILURE}`,
        'Public lobbies': FAILURE,
        'Friends online': FAILURE,
        'Recent decks': FAILURE,
        Invites: FAILURE,
        'Commander league': `Forge results | ${FAILURE}`,
      },
    },
    {
      state: 'empty',
      shown: {
        'Your Forge tables': null,
        'Public lobbies': 'No public lobbies to show.',
        'Friends online': 'Online friends will appear here.',
        'Recent decks': 'Import a deck to see it here.',
        Invites: '0 pending | Lobby invites will appear here.',
        'Commander league': 'Forge results | No qualified players yet.',
      },
    },
    {
      state: 'some',
      shown: {
        'Your Forge tables': 'Commander | Table forge',
        'Public lobbies': 'Table open',
        'Friends online': 'Bo Reyes',
        'Recent decks': 'Goblins',
        Invites: '1 pending | Bo Reyes invited you',
        'Commander league': 'Forge results | Bo Reyes',
      },
    },
  ])('$state', async ({ state, shown }) => {
    await renderPage(state, (props) => <HomePage {...props} />);
    expect(Object.fromEntries(Object.keys(shown).map((name) => [name, said(name)]))).toEqual(shown);
  });
});

describe('the lobby browser says only what it knows', () => {
  it.each<{ state: State; shown: string[] }>([
    { state: 'asking', shown: [] },
    { state: 'failed', shown: [FAILURE] },
    { state: 'empty', shown: ['No public lobbies to show.'] },
    { state: 'some', shown: ['Table open'] },
  ])('$state', async ({ state, shown }) => {
    await renderPage(state, (props) => (
      <LobbyBrowser user={props.user} notify={props.notify} openLobby={props.openLobby} onCreate={vi.fn()} />
    ));
    const texts = [...document.querySelectorAll('.empty-note, [role="alert"], .lobby-card__name')].map(
      (node) => node.textContent,
    );
    expect(texts).toEqual(shown);
  });
});

describe('the friends page counts and calls empty only what it knows', () => {
  it.each<{ state: State; requests: string; friends: string }>([
    { state: 'asking', requests: '', friends: '' },
    { state: 'failed', requests: FAILURE, friends: FAILURE },
    { state: 'empty', requests: '0 | No pending requests.', friends: '0 | Your accepted friends will appear here.' },
    { state: 'some', requests: '1 | Ann Lee', friends: '1 | Bo Reyes' },
  ])('$state', async ({ state, requests, friends }) => {
    await renderPage(state, (props) => <FriendsPage {...props} />);
    expect([said('Requests'), said('Your friends')]).toEqual([requests, friends]);
  });
});

describe('a polled list of lobbies whose refreshes fail', () => {
  const browser = (props: ShellPageProps) => (
    <LobbyBrowser user={props.user} notify={props.notify} openLobby={props.openLobby} onCreate={vi.fn()} />
  );
  const home = (props: ShellPageProps) => <HomePage {...props} />;
  const forgeTable = (id: string) => lobby(id, { status: 'in-game', engine: 'forge', hostId: 'me', interrupted: true });
  it.each([
    { name: 'the lobby browser', page: browser, poll: 2_000, method: 'listPublicLobbies', row: lobby },
    { name: 'the public lobbies of home', page: home, poll: 4_000, method: 'listPublicLobbies', row: lobby },
    { name: 'the Forge tables of home', page: home, poll: 3_500, method: 'listActiveGames', row: forgeTable },
  ])(
    '$name keeps the rows, says beside them that they are not current, and stops saying so once a poll answers',
    async ({ poll, page, method, row }) => {
      let rows: () => Promise<Lobby[]> = () => Promise.resolve([row('first')]);
      await renderPage('some', page, { [method]: () => rows() });
      const stale = () => screen.queryByText(/This list could not be refreshed/);
      expect(screen.getByText('Table first')).toBeTruthy();
      expect(stale()).toBeNull();

      rows = () => Promise.reject(new Error(FAILURE));
      await act(() => vi.advanceTimersByTimeAsync(poll));
      expect(screen.getByText('Table first')).toBeTruthy();
      expect(stale()?.textContent).toBe(`This list could not be refreshed. ${FAILURE}`);
      // Still said after a minute of failed polls, not only after the first.
      await act(() => vi.advanceTimersByTimeAsync(60_000));
      expect(stale()).not.toBeNull();

      rows = () => Promise.resolve([row('later')]);
      await act(() => vi.advanceTimersByTimeAsync(poll));
      expect(screen.getByText('Table later')).toBeTruthy();
      expect(screen.queryByText('Table first')).toBeNull();
      expect(stale()).toBeNull();
    },
  );
});
