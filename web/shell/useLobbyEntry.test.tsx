// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import type { Platform } from '../platform/platform';
import type { Lobby, UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { waitingLobby } from './fixtures';
import { PlatformShell } from './PlatformShell';
import { stillSeatedText } from './useLobbyEntry';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const notice = () => document.querySelector('.toast')?.textContent ?? '';
const inRoom = () => screen.queryByRole('button', { name: 'Leave Lobby' }) !== null;

/** An answer the test gives (or refuses) when it chooses. */
function held<T>() {
  let resolve: (value: T) => void = () => undefined;
  let reject: (error: Error) => void = () => undefined;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const host: UserProfile = { id: 'host', username: 'host', displayName: 'Hana Host' };
const seat = (user: UserProfile, isHost: boolean) => ({
  id: `seat-${user.id}`,
  userId: user.id,
  displayName: user.displayName,
  avatar: 'HH',
  commander: null,
  deckId: null,
  deckName: null,
  ready: false,
  host: isHost,
  bot: false,
});

/** A waiting Commander lobby "Friday Four" (code F4F4F4) hosted by somebody else, with these seats. */
const fridayFour = (seats: UserProfile[] = [host], fields: Partial<Lobby> = {}): Lobby =>
  waitingLobby({ hostId: host.id, players: seats.map((user) => seat(user, user.id === host.id)), ...fields });

type Answering = 'joinLobby' | 'createLobby' | 'lobbyAction';

/**
 * The shell of a signed-in local user whose lobby requests are the test's: `lobby` is what the
 * lists, the code look-up, the invite and the Forge tables show, and `answering` waits for `answer`.
 */
async function shellWith(options: {
  lobby: (me: UserProfile) => Lobby;
  answering: Answering;
  answer: Promise<Lobby>;
  leave?: () => Promise<void>;
  findByCode?: () => Promise<Lobby>;
}) {
  const device = fakeEnvironment();
  const base = createPlatform(device.env);
  const me = await base.registerAccount('ann@example.com', 'ann', 'Ann Lee', 'password1');
  const lobby = options.lobby(me);
  const leaveLobby = vi.fn(options.leave ?? (async () => undefined));
  const platform: Platform = {
    ...base,
    listPublicLobbies: async () => [lobby],
    listActiveGames: async () => [{ ...lobby, engine: 'forge', interrupted: true }],
    pendingInvites: async () => [
      { invite: { id: 'invite-1', lobbyId: lobby.id, fromId: host.id, toId: me.id, createdAt: 0 }, lobby, from: host },
    ],
    findLobbyByCode: vi.fn(options.findByCode ?? (async () => lobby)),
    joinLobby: vi.fn(() => Promise.reject(new Error('No join expected.'))),
    createLobby: vi.fn(() => Promise.reject(new Error('No create expected.'))),
    lobbyAction: vi.fn(() => Promise.reject(new Error('No action expected.'))),
    leaveLobby,
  };
  platform[options.answering] = vi.fn(() => options.answer);
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>
        <PlatformShell user={me} onSignOut={() => undefined} onUserUpdated={() => undefined} onStartGame={vi.fn()} />
      </NoticePlace>
    </PlatformProvider>,
  );
  await flush();
  return { me, lobby, platform, leaveLobby };
}

async function goTo(page: string) {
  fireEvent.click(button(page));
  await flush();
}

async function typeCode(code: string) {
  fireEvent.change(screen.getByLabelText('Private lobby code'), { target: { value: code } });
}

/** Each way into a lobby from a page: what it sends, and how the user starts it from the shell. */
const ENTRIES: Array<{ way: string; answering: Answering; ask: () => Promise<void> }> = [
  {
    way: "Home's quick join",
    answering: 'joinLobby',
    ask: async () => {
      await typeCode('F4F4F4');
      fireEvent.click(button('Join'));
    },
  },
  {
    way: 'a public lobby on Home',
    answering: 'joinLobby',
    ask: async () => void fireEvent.click(button(/^Friday Four/)),
  },
  { way: 'an invite on Home', answering: 'joinLobby', ask: async () => void fireEvent.click(button(/invited you/)) },
  {
    way: "the lobby browser's code",
    answering: 'joinLobby',
    ask: async () => {
      await goTo('Lobbies');
      await typeCode('F4F4F4');
      fireEvent.click(button('Join by code'));
    },
  },
  {
    way: "the lobby browser's list",
    answering: 'joinLobby',
    ask: async () => {
      await goTo('Lobbies');
      fireEvent.click(button('Join Lobby'));
    },
  },
  {
    way: 'Create lobby',
    answering: 'createLobby',
    ask: async () => {
      await goTo('Lobbies');
      fireEvent.click(button('Create Lobby'));
      await flush();
      fireEvent.click(button('Create Lobby'));
    },
  },
  {
    way: "Home's reopen",
    answering: 'lobbyAction',
    ask: async () => void fireEvent.click(button('Reopen lobby: Friday Four')),
  },
];

/** The lobby as the entry's answer has it: hosted by me for a create or a reopen, with my seat for a join. */
const myLobby = (answering: Answering) => (me: UserProfile) =>
  answering === 'joinLobby' ? fridayFour() : fridayFour([me], { hostId: me.id });
const seatedAnswer = (lobby: Lobby, me: UserProfile) =>
  lobby.hostId === me.id ? lobby : { ...lobby, players: [...lobby.players, seat(me, false)] };

describe('an entry into a lobby that answers after the user left its page', () => {
  it.each(ENTRIES)('$way: the room opens, and nothing more is sent', async ({ answering, ask }) => {
    const answer = held<Lobby>();
    const { me, lobby, platform, leaveLobby } = await shellWith({
      lobby: myLobby(answering),
      answering,
      answer: answer.promise,
    });
    await ask();
    await flush();
    expect(platform[answering]).toHaveBeenCalledTimes(1);
    await goTo('Decks');

    await act(async () => answer.resolve(seatedAnswer(lobby, me)));
    await flush();
    expect(inRoom()).toBe(true);
    expect(screen.getByRole('heading', { name: 'Friday Four', level: 1 })).toBeTruthy();
    expect(leaveLobby).not.toHaveBeenCalled();
    expect(notice()).toBe('');
  });

  it.each(ENTRIES.filter(({ way }) => ["Home's quick join", 'Create lobby', "Home's reopen"].includes(way)))(
    '$way: a room the user opened since stays, and the notice names the lobby they are also in',
    async ({ answering, ask }) => {
      const answer = held<Lobby>();
      const { me, lobby, platform, leaveLobby } = await shellWith({
        lobby: myLobby(answering),
        answering,
        answer: answer.promise,
      });
      await ask();
      await flush();
      // Tired of waiting, the user joins another lobby from the browser, which answers at once.
      const other = { ...fridayFour([host, me]), id: 'lobby-other', code: 'OTHER1', name: 'Other Table' };
      platform.joinLobby = vi.fn(async () => other);
      await goTo('Lobbies');
      fireEvent.click(button('Join Lobby'));
      await flush();
      expect(screen.getByRole('heading', { name: 'Other Table', level: 1 })).toBeTruthy();

      await act(async () => answer.resolve(seatedAnswer(lobby, me)));
      await flush();
      expect(screen.getByRole('heading', { name: 'Other Table', level: 1 })).toBeTruthy();
      expect(notice()).toBe(stillSeatedText(lobby, 'also'));
      expect(leaveLobby).not.toHaveBeenCalled();
    },
  );

  it("keeps the room of the same lobby, opened again another way before the first join's answer", async () => {
    const answer = held<Lobby>();
    const { me, lobby, platform, leaveLobby } = await shellWith({
      lobby: myLobby('joinLobby'),
      answering: 'joinLobby',
      answer: answer.promise,
    });
    await ENTRIES[0].ask();
    await flush();
    platform.joinLobby = vi.fn(async () => seatedAnswer(lobby, me));
    await ENTRIES[4].ask();
    await flush();
    expect(inRoom()).toBe(true);

    await act(async () => answer.resolve(seatedAnswer(lobby, me)));
    await flush();
    expect(inRoom()).toBe(true);
    expect(notice()).toBe('');
    expect(leaveLobby).not.toHaveBeenCalled();
  });

  it.each([
    { entry: ENTRIES[5], told: 'Your lobby could not be created. Lobby name is taken.' },
    { entry: ENTRIES[6], told: 'Your Forge table could not be reopened. Lobby name is taken.' },
    { entry: ENTRIES[0], told: 'Lobby name is taken.' },
  ])('$entry.way: a failure once its page has gone says "$told" in the notice place', async ({ entry, told }) => {
    const answer = held<Lobby>();
    await shellWith({ lobby: myLobby(entry.answering), answering: entry.answering, answer: answer.promise });
    await entry.ask();
    await flush();
    await goTo('League');
    await act(async () => answer.reject(new Error('Lobby name is taken.')));
    await flush();
    expect(notice()).toBe(told);
    expect(inRoom()).toBe(false);
  });
});

describe('a join on its way', () => {
  // Each join control, where it stands, and its label while idle.
  const JOINS = [
    { way: "Home's quick join", page: 'Home', idle: 'Join', start: ENTRIES[0].ask },
    { way: 'a public lobby on Home', page: 'Home', idle: /^Friday Four/, start: ENTRIES[1].ask },
    { way: 'an invite on Home', page: 'Home', idle: /invited you/, start: ENTRIES[2].ask },
    {
      way: "the lobby browser's code",
      page: 'Lobbies',
      idle: 'Join by code',
      start: async () => {
        await typeCode('F4F4F4');
        fireEvent.click(button('Join by code'));
      },
    },
    {
      way: "the lobby browser's list",
      page: 'Lobbies',
      idle: 'Join Lobby',
      start: async () => void fireEvent.click(button('Join Lobby')),
    },
  ];

  it.each(JOINS)('$way says "Joining…", holds every join of its page and sends once', async ({ page, start }) => {
    const answer = held<Lobby>();
    const { me, lobby, platform } = await shellWith({
      lobby: myLobby('joinLobby'),
      answering: 'joinLobby',
      answer: answer.promise,
    });
    if (page !== 'Home') await goTo(page);
    await start();
    await flush();
    const busy = screen.getByRole('button', { name: /Joining…/ });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    const joins = [...document.querySelectorAll('.quick-join button, .home-row, .code-bar button, .lobby-card button')];
    expect(joins.length).toBe(page === 'Home' ? 3 : 2);
    expect(joins.every((node) => (node as HTMLButtonElement).disabled)).toBe(true);
    fireEvent.click(busy);
    await flush();
    expect(platform.joinLobby).toHaveBeenCalledTimes(1);

    await act(async () => answer.resolve(seatedAnswer(lobby, me)));
    await flush();
    expect(inRoom()).toBe(true);
  });

  it.each(JOINS)('$way is live again after a failure, which is told', async ({ page, idle, start }) => {
    const answer = held<Lobby>();
    await shellWith({ lobby: myLobby('joinLobby'), answering: 'joinLobby', answer: answer.promise });
    if (page !== 'Home') await goTo(page);
    await start();
    await flush();
    await act(async () => answer.reject(new Error('This lobby is full.')));
    await flush();
    expect(notice()).toBe('This lobby is full.');
    expect(screen.queryByRole('button', { name: /Joining…/ })).toBeNull();
    expect((button(idle) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe('a code look-up that answers after the user left its page', () => {
  it.each([ENTRIES[0], ENTRIES[3]])('$way: no join is sent', async ({ ask }) => {
    const found = held<Lobby>();
    const { lobby, platform, leaveLobby } = await shellWith({
      lobby: myLobby('joinLobby'),
      answering: 'joinLobby',
      answer: new Promise<Lobby>(() => undefined),
      findByCode: () => found.promise,
    });
    await ask();
    await flush();
    expect(platform.findLobbyByCode).toHaveBeenCalledWith('F4F4F4');
    await goTo('Decks');
    await act(async () => found.resolve(lobby));
    await flush();
    expect(platform.joinLobby).not.toHaveBeenCalled();
    expect(leaveLobby).not.toHaveBeenCalled();
    expect(inRoom()).toBe(false);
  });
});

describe('stillSeatedText', () => {
  it.each([
    {
      lobby: fridayFour(),
      word: 'also' as const,
      text: 'You are also seated in "Friday Four". To leave it, join it from Home with the code F4F4F4 and choose Leave Lobby.',
    },
    {
      lobby: fridayFour(),
      text: 'You are still seated in "Friday Four". To leave it, join it from Home with the code F4F4F4 and choose Leave Lobby.',
    },
    {
      lobby: fridayFour([], { name: '  ', code: '' }),
      text: 'You are still seated in a lobby. Join it again and choose Leave Lobby to leave it.',
    },
  ])('says "$text"', ({ lobby, text, word }: { lobby: Lobby; text: string; word?: 'also' }) => {
    expect(stillSeatedText(lobby, word)).toBe(text);
  });
});
