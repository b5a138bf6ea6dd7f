// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CubePage } from '../cube/CubePage';
import { createPlatform } from '../platform/createPlatform';
import type { Platform } from '../platform/platform';
import type { UserProfile } from '../platform/records';
import { PLATFORM_KEY } from '../platform/storage';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { HOSTILE_VALUES, MARKUP, MIB_TEXT } from '../platform/testing/hostile';
import { FriendsPage } from './FriendsPage';
import { HomePage } from './HomePage';
import { LeaguePage } from './LeaguePage';
import { LobbyRoom } from './LobbyRoom';
import { knownList } from '../shared/listState';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import type { ShellPageProps } from './shellPage';
import { ProfilePage } from './ProfilePage';

vi.mock('../catalog', () => ({
  lookupCards: async (names: readonly string[]) => new Map(names.map((name) => [name.toLowerCase(), null])),
  lookupCard: async () => null,
  watchCatalogCard: () => null,
  CardArtwork: ({ name }: { name: string }) => <span>{String(name)}</span>,
  ArtworkPicker: () => null,
}));

// The pages poll on timers. Held still, they answer once per case: on a busy machine a round of
// 1 MiB answers outlasts the poll period, and polls on real time would follow each other for as
// long as the case waits.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
});
afterEach(async () => {
  // A case that ran out of time stops looking before the next one draws.
  await waiting;
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const me: UserProfile = { id: 'me', username: 'me', displayName: 'Me' };
const seat = (id: string, name: unknown) => ({
  id: `seat-${id}`,
  userId: id,
  displayName: name,
  username: name,
  avatar: name,
  deckId: 'deck',
  deckName: name,
  commander: name,
  ready: true,
  host: id === 'me',
  bot: false,
  level: name,
  accentColor: name,
  avatarImage: name,
});
const lobby = (id: string, name: unknown, hostile: unknown) => ({
  id,
  code: 'ABC123',
  name,
  hostId: 'me',
  format: hostile,
  privacy: 'public',
  maxPlayers: hostile,
  spectatorsAllowed: false,
  startingLife: hostile,
  password: '',
  description: hostile,
  bracket: hostile,
  tags: [hostile, 'Open'],
  status: 'waiting',
  players: [seat('me', 'Me'), hostile, seat('kept', 'Kept seat'), seat('bad', hostile)],
  messages: [{ id: 'm1', author: hostile, text: hostile, createdAt: hostile }, hostile],
  createdAt: 0,
  engine: hostile,
});
const person = (id: string, name: unknown) => ({
  id,
  username: name,
  displayName: name,
  avatar: name,
  presence: name,
  leaguePoints: name,
  leagueRank: { tier: name, nextTier: name, remainingGames: name },
  verifiedWins: name,
  verifiedGames: name,
  leaguePosition: name,
  badge: name,
  level: name,
  xp: name,
  bio: name,
  accentColor: name,
});
const draft = (hostile: unknown) => ({
  id: 'D1',
  name: hostile,
  hostId: hostile,
  size: hostile,
  engine: hostile,
  phase: 'waiting',
  round: hostile,
  pick: hostile,
  revision: 1,
  championId: hostile,
  players: [
    { id: 'me', name: 'Me', avatar: 'ME', poolCount: 0 },
    { id: 'u2', name: hostile, avatar: hostile, bot: hostile, poolCount: hostile },
    { id: 'u3', name: 'Kept drafter' },
    hostile,
  ],
  matches: [hostile],
  me: { id: 'me', name: hostile, avatar: hostile, pool: hostile, deck: [hostile] },
  pack: [hostile],
  locked: hostile,
  waitingFor: [hostile, 'Kept drafter'],
});

/** An online platform whose services answer each path with the given JSON. */
function onlinePlatform(answers: Record<string, unknown>) {
  const device = fakeEnvironment({
    base: 'https://services.test/api',
    fetch: async (url) => {
      const path = url.slice('https://services.test/api'.length);
      return new Response(JSON.stringify(Object.hasOwn(answers, path) ? answers[path] : {}), { status: 200 });
    },
  });
  return { device, platform: createPlatform(device.env) };
}

function show(platform: Platform, storage: ReturnType<typeof fakeEnvironment>['storage'], page: ReactNode) {
  render(
    <PlatformProvider platform={platform} storage={storage}>
      <NoticePlace owner={null}>{page}</NoticePlace>
    </PlatformProvider>,
  );
}

/** The look of the case running now, settled whether or not it found its text. */
let waiting: Promise<void> = Promise.resolve();

/**
 * Waits until the page shows a text, looking once per turn of the event loop while the answers
 * settle (Testing Library's waits look on every change of the page, and reading a page that holds
 * 1 MiB texts on each of React's changes would take minutes). Gives up when the case ends.
 */
function shown(text: string, signal: AbortSignal): Promise<void> {
  const look = async () => {
    while (!document.body.textContent!.includes(text)) {
      signal.throwIfAborted();
      await act(() => new Promise((resolve) => setImmediate(resolve)));
    }
  };
  const looking = look();
  waiting = looking.catch(() => undefined);
  return looking;
}

const pageProps = (user: UserProfile): ShellPageProps => ({
  user,
  decks: knownList([]),
  revision: 0,
  notify: vi.fn(),
  refresh: vi.fn(),
  openLobby: vi.fn(),
  goTo: vi.fn(),
  onStartGame: vi.fn(),
  onUserUpdated: vi.fn(),
  onSignOut: vi.fn(),
});

/** Each view with a hostile value in every field it shows, and the text of a readable record beside it. */
const VIEWS: Array<{ view: string; open: (hostile: unknown, signal: AbortSignal) => Promise<string> }> = [
  {
    view: 'home page lobby list',
    open: async (hostile, signal) => {
      const { device, platform } = onlinePlatform({
        '/lobbies': [lobby('bad', hostile, hostile), hostile, lobby('good', 'Kept table', hostile)],
        // A Forge table named by a 1 MiB text would be one more answer of some 20 MiB to carry; its reader is the lobby's,
        // tested with the readers.
        '/games/active': [
          {
            ...lobby('t', hostile === MIB_TEXT ? 'Forge table' : hostile, hostile),
            status: 'in-game',
            interrupted: hostile,
          },
        ],
        '/leaderboard': [person('u2', hostile), person('u3', 'Kept player')],
      });
      show(platform, device.storage, <HomePage {...pageProps(me)} />);
      await shown('Kept player', signal);
      return 'Kept table';
    },
  },
  {
    view: 'lobby room seats',
    open: async (hostile) => {
      const { device, platform } = onlinePlatform({ '/lobbies/l1': lobby('l1', hostile, hostile) });
      const room = (await platform.getLobby('l1'))!;
      show(
        platform,
        device.storage,
        <LobbyRoom
          lobby={room}
          user={me}
          decks={[]}
          notify={vi.fn()}
          send={async (request) => request()}
          refreshDecks={vi.fn()}
          onLeave={vi.fn()}
          leaving={false}
          notAnswering={false}
          onStartGame={vi.fn()}
        />,
      );
      return 'Kept seat';
    },
  },
  {
    view: 'cube page draft players',
    open: async (hostile) => {
      const { device, platform } = onlinePlatform({
        '/cubes': [{ id: 'D1', name: hostile, phase: hostile }, hostile],
        '/cubes/D1': draft(hostile),
      });
      device.storage.setItem('quillmere.cube.active.me', 'D1');
      show(
        platform,
        device.storage,
        <CubePage
          user={me}
          platform={platform}
          storage={device.storage}
          renderForgeDuel={() => null}
          notify={vi.fn()}
        />,
      );
      return 'Kept drafter';
    },
  },
  {
    view: 'friends',
    open: async (hostile) => {
      const device = fakeEnvironment();
      device.storage.setItem(
        PLATFORM_KEY,
        JSON.stringify({
          accounts: [],
          decks: knownList([]),
          lobbies: [],
          invites: [],
          directory: [person('f1', hostile), person('f2', 'Kept friend'), hostile],
          friendships: [
            { id: 'x1', fromId: 'me', toId: 'f1', status: 'accepted' },
            { id: 'x2', fromId: 'f2', toId: 'me', status: 'accepted' },
            { id: 'x3', fromId: 'f1', toId: 'me', status: hostile },
            { id: 'x4', fromId: hostile, toId: 'me', status: 'pending' },
          ],
        }),
      );
      show(createPlatform(device.env), device.storage, <FriendsPage {...pageProps(me)} />);
      return 'Kept friend';
    },
  },
  {
    view: 'profile',
    open: async (hostile) => {
      const { device, platform } = onlinePlatform({
        '/me': { user: { ...person('me', hostile), username: 'kept', email: 'me@x.io' } },
      });
      const user = (await platform.refreshUser())!;
      show(platform, device.storage, <ProfilePage {...pageProps(user)} />);
      return '@kept';
    },
  },
  {
    view: 'league',
    open: async (hostile) => {
      const { device, platform } = onlinePlatform({
        '/leaderboard': [person('u2', hostile), hostile, person('u3', 'Kept player')],
      });
      show(platform, device.storage, <LeaguePage {...pageProps({ ...me, leagueRank: { tier: 'Gold' } })} />);
      return 'Kept player';
    },
  },
];

describe('views given hostile records', () => {
  const rows = VIEWS.flatMap((view) =>
    HOSTILE_VALUES.map((hostile) => ({ ...view, hostile: hostile.name, value: hostile.value })),
  );
  it.for(rows)(
    '$view with fields as $hostile: drawn, the readable rest shown, markup as text',
    { timeout: 60_000 },
    async ({ open, value }, { signal }) => {
      const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const readable = await open(value, signal);
      await shown(readable, signal);
      expect(document.querySelector('img[src="x"]')).toBeNull();
      if (value === MARKUP) expect(document.body.textContent).toContain(MARKUP);
      expect(errors).not.toHaveBeenCalled();
    },
  );
});
