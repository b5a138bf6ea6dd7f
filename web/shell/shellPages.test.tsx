// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import type { Lobby, UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { HomePage } from './HomePage';
import { knownList } from '../shared/listState';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import type { ShellPageProps } from './shellPage';
import { ProfilePage } from './ProfilePage';
import { FriendsPage } from './FriendsPage';
import { BROWSER_POLL_MS, LobbyBrowser } from './LobbyBrowser';

afterEach(cleanup);

const me: UserProfile = { id: 'me', username: 'me', displayName: 'Me', theme: 'dark' };
const table = (id: string, fields: Partial<Lobby>): Lobby => ({
  id,
  code: id,
  name: `Table ${id}`,
  hostId: 'host',
  format: 'Commander',
  privacy: 'private',
  maxPlayers: 4,
  spectatorsAllowed: false,
  startingLife: 40,
  password: '',
  description: '',
  tags: [],
  status: 'in-game',
  messages: [],
  createdAt: 0,
  engine: 'forge',
  players: [
    {
      id: 's1',
      userId: 'me',
      displayName: 'Me',
      avatar: 'ME',
      commander: 'Krenko, Mob Boss',
      deckId: 'd',
      deckName: 'd',
      ready: true,
      host: false,
      bot: false,
    },
  ],
  ...fields,
});

function renderPage(page: 'home' | 'profile' | 'friends', overrides: Record<string, unknown> = {}) {
  const device = fakeEnvironment();
  const platform = { ...createPlatform(device.env), ...overrides } as ReturnType<typeof createPlatform>;
  const props: ShellPageProps = {
    user: me,
    decks: knownList([]),
    revision: 0,
    notify: vi.fn(),
    refresh: vi.fn(),
    openLobby: vi.fn(),
    goTo: vi.fn(),
    onStartGame: vi.fn(),
    onUserUpdated: vi.fn(),
    onSignOut: vi.fn(),
  };
  const Page = { home: HomePage, profile: ProfilePage, friends: FriendsPage }[page];
  const view = render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>
        <Page {...props} />
      </NoticePlace>
    </PlatformProvider>,
  );
  return { props, view };
}

describe('HomePage Forge tables', () => {
  it('offers each row its action, disables the others while a reopen runs, and shows its failure', async () => {
    let fail: (error: Error) => void = () => undefined;
    const lobbyAction = vi.fn(() => new Promise<Lobby>((_resolve, reject) => (fail = reject)));
    const rows = [
      table('a', { interrupted: true }),
      table('b', { interrupted: true, hostId: 'me' }),
      table('c', { leagueEligible: true }),
    ];
    const { props } = renderPage('home', { listActiveGames: async () => rows, lobbyAction });
    const section = await screen.findByRole('region', { name: 'Your Forge tables' });

    expect(within(section).getByText('Waiting for host').tagName).not.toBe('BUTTON');
    expect(
      within(section)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Reopen lobby: Table b', 'Resume game: Table c']);

    fireEvent.click(within(section).getByRole('button', { name: 'Reopen lobby: Table b' }));
    expect(lobbyAction).toHaveBeenCalledWith('b', 'recover');
    const buttons = within(section).getAllByRole('button');
    expect(buttons.map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual([
      ['Reopening…: Table b', true],
      ['Resume game: Table c', true],
    ]);
    await act(async () => fail(new Error('The table is gone.')));
    expect(within(section).getByRole('alert').textContent).toBe('The table is gone.');
    expect(
      within(section)
        .getAllByRole('button')
        .every((b) => !(b as HTMLButtonElement).disabled),
    ).toBe(true);

    fireEvent.click(within(section).getByRole('button', { name: 'Resume game: Table c' }));
    expect(props.onStartGame).toHaveBeenCalledWith(
      [
        {
          id: 'me',
          name: 'Me',
          avatar: 'ME',
          avatarImage: undefined,
          commander: 'Krenko, Mob Boss',
          local: true,
          cards: [],
        },
      ],
      40,
      'Table c',
      'c',
      1,
      'forge',
      true,
    );
  });

  it('has no Forge table section without rows', async () => {
    renderPage('home');
    await screen.findByText('No public lobbies to show.');
    expect(screen.queryByRole('region', { name: 'Your Forge tables' })).toBeNull();
  });
});

describe('ProfilePage theme preview', () => {
  it('shows the chosen theme at once and restores the stored one when the page closes unsaved', () => {
    const { view } = renderPage('profile');
    fireEvent.click(screen.getByRole('button', { name: /^Light/ }));
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(screen.getByRole('button', { name: /^Light/ }).getAttribute('aria-pressed')).toBe('true');
    view.unmount();
    expect(document.documentElement.dataset.theme).toBe('dark');
  });
});

describe('ProfilePage photo failure', () => {
  it('shows the failure by the upload button, brought into view, and the footer keeps the save answer', async () => {
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    try {
      renderPage('profile', { saveProfile: async () => me });
      const upload = screen.getByLabelText('Profile photo');
      fireEvent.change(upload, { target: { files: [new File(['plain'], 'notes.txt', { type: 'text/plain' })] } });
      const alert = await screen.findByRole('alert');
      expect(alert.textContent).toBe('Choose an image file.');
      expect(alert.previousElementSibling?.contains(upload)).toBe(true);
      expect(scrolled).toEqual([alert]);
      expect(document.querySelector('.profile-form__footer [role="alert"]')).toBeNull();

      fireEvent.click(screen.getByRole('button', { name: 'Save profile' }));
      expect((await screen.findByText('Profile saved')).closest('.profile-form__footer')).not.toBeNull();
      expect(screen.queryByRole('alert')).toBeNull();
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });
});

describe('FriendsPage search', () => {
  const bo: UserProfile = { id: 'bo', username: 'bo', displayName: 'Bo Reyes' };
  const searchPeople = async (query: string) => {
    if (query === 'down') throw new Error('The services could not be reached.');
    return query.trim() === 'bo' ? [bo] : [];
  };
  const search = (text: string) =>
    act(async () => {
      fireEvent.change(screen.getByLabelText('Search by username'), { target: { value: text } });
    });
  const searchPanel = () => within(screen.getByRole('region', { name: 'Find players' }));

  it('says when nothing matches, and only then', async () => {
    renderPage('friends', { searchPeople });
    expect(searchPanel().queryByText(/No players match/)).toBeNull();
    await search('  zed ');
    expect(searchPanel().getByText('No players match "zed".')).toBeTruthy();
    await search('bo');
    expect(searchPanel().getByText('Bo Reyes')).toBeTruthy();
    expect(searchPanel().queryByText(/No players match/)).toBeNull();
    await search('   ');
    expect(searchPanel().queryByText(/No players match/)).toBeNull();
  });

  it('shows a failed search as its failure, not as no match', async () => {
    renderPage('friends', { searchPeople });
    await search('down');
    expect(searchPanel().getByRole('alert').textContent).toBe('The services could not be reached.');
    expect(searchPanel().queryByText(/No players match/)).toBeNull();
  });
});

describe('LobbyBrowser list', () => {
  it('says there are no public lobbies once the answer is in, and not while a lobby is listed', async () => {
    vi.useFakeTimers();
    try {
      const answers: Array<(lobbies: Lobby[]) => void> = [];
      const device = fakeEnvironment();
      const platform = {
        ...createPlatform(device.env),
        listPublicLobbies: () => new Promise<Lobby[]>((resolve) => answers.push(resolve)),
      } as ReturnType<typeof createPlatform>;
      render(
        <PlatformProvider platform={platform} storage={device.storage}>
          <NoticePlace owner={null}>
            <LobbyBrowser user={me} notify={vi.fn()} openLobby={vi.fn()} onCreate={vi.fn()} />
          </NoticePlace>
        </PlatformProvider>,
      );
      const note = () => screen.queryByText('No public lobbies to show.');
      expect(answers).toHaveLength(1);
      expect(note()).toBeNull();
      await act(async () => answers[0]([]));
      expect(note()).not.toBeNull();

      await act(() => vi.advanceTimersByTimeAsync(BROWSER_POLL_MS));
      await act(async () => answers[1]([table('t1', { status: 'waiting', privacy: 'public' })]));
      expect(screen.getByText('Table t1')).toBeTruthy();
      expect(note()).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
