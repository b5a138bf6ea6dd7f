// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetLookups } from '../catalog/lookupCard';
import { silentCardService } from '../catalog/testing';
import { createPlatform } from '../platform/createPlatform';
import { TABLE_CLOSED_TEXT } from '../platform/errors';
import type { Lobby, UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { answerOrder } from './answerOrder';
import { NAME_PAUSE_MS } from './LobbySettingsPanel';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { PlatformShell } from './PlatformShell';

// The catalog is not installed in these tests; the start step's lookups answer nothing at once, or,
// where a test asks for the card service, go the catalog's own way over the `fetch` it gives.
const catalogUse = vi.hoisted(() => ({ cardService: false }));
vi.mock('../catalog', async () => {
  const catalog = await vi.importActual<typeof import('../catalog/lookupCards')>('../catalog/lookupCards');
  return {
    lookupCards: (names: readonly string[], onSlow?: () => void) =>
      catalogUse.cardService
        ? catalog.lookupCards(names, onSlow)
        : Promise.resolve(new Map(names.map((name) => [name.toLowerCase(), null]))),
    FETCHING_CARDS_TEXT: catalog.FETCHING_CARDS_TEXT,
    searchCardNames: async () => [],
    CardArtwork: ({ name }: { name: string }) => <span>{name}</span>,
    ArtworkPicker: () => null,
  };
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  catalogUse.cardService = false;
});

async function signedInDevice() {
  const device = fakeEnvironment({ now: () => Date.now() });
  const platform = createPlatform(device.env);
  const user = await platform.registerAccount('ann@example.com', 'ann', 'Ann Lee', 'password1');
  return { device, platform, user };
}

function renderShell(
  platform: ReturnType<typeof createPlatform>,
  device: ReturnType<typeof fakeEnvironment>,
  user: UserProfile,
) {
  const onStartGame = vi.fn();
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>
        <PlatformShell
          user={user}
          onSignOut={() => undefined}
          onUserUpdated={() => undefined}
          onStartGame={onStartGame}
        />
      </NoticePlace>
    </PlatformProvider>,
  );
  return onStartGame;
}

const flush = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));
const button = (name: string) => screen.getByRole('button', { name });

/** From the shell: the lobby browser, the create page and its submit. */
async function createLobbyThroughPages() {
  fireEvent.click(button('Lobbies'));
  await flush();
  fireEvent.click(button('Create Lobby'));
  await flush();
  fireEvent.click(button('Create Lobby'));
  await flush();
}

/** From the shell: joins the lobby with the given code through the browser's code bar. */
async function openByCode(code: string) {
  fireEvent.click(button('Lobbies'));
  await flush();
  fireEvent.change(screen.getByLabelText('Private lobby code'), { target: { value: code.toLowerCase() } });
  fireEvent.click(button('Join by code'));
  await flush();
}

/** Settings of a private Commander lobby for four that spectators may watch. */
const privateLobby = (name: string) =>
  ({
    name,
    format: 'Commander',
    privacy: 'private',
    maxPlayers: 4,
    spectatorsAllowed: true,
    startingLife: 40,
    password: '',
    description: '',
    bracket: 3,
  }) as const;

/** Fake timers and a fake Date, moved on only by `flush`. */
const useFakeClock = () =>
  vi.useFakeTimers({
    shouldAdvanceTime: false,
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
  });

/** A local lobby "Four" of mine with three bots, my deck chosen and every seat Ready. */
async function startableLobby() {
  const { device, platform, user } = await signedInDevice();
  const lobby = await platform.createLobby(user, privateLobby('Four'));
  const deck = await platform.createDeck(user.id, 'Mine', "Atraxa, Praetors' Voice", '1 Sol Ring\r\n98 Forest');
  for (let i = 0; i < 3; i += 1) await platform.lobbyAction(lobby.id, 'add-bot');
  await platform.lobbyAction(lobby.id, 'deck', { userId: user.id, deck });
  await platform.lobbyAction(lobby.id, 'ready', { userId: user.id, ready: true });
  return { device, platform, user, lobby };
}

describe('lobby room', () => {
  beforeEach(() => {
    useFakeClock();
  });

  it('closes an idle local lobby at 300,000 ms with the closed-table toast and goes home', async () => {
    const { device, platform, user } = await signedInDevice();
    renderShell(platform, device, user);
    await createLobbyThroughPages();
    expect(screen.getByRole('heading', { name: 'Commander Night' })).toBeTruthy();

    await flush(299_000);
    expect(screen.getByRole('heading', { name: 'Commander Night' })).toBeTruthy();
    await flush(1_800);
    expect(screen.queryByRole('heading', { name: 'Commander Night' })).toBeNull();
    expect(
      screen.getByText('This table is closed. Tables close after 5 minutes without player activity.'),
    ).toBeTruthy();
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Play');
  });

  it('sends one start however quickly the button is pressed twice, and hands over four seats once', async () => {
    const { device, platform, user, lobby } = await startableLobby();
    const onStartGame = renderShell(platform, device, user);
    await openByCode(lobby.code);

    const action = vi.spyOn(platform, 'lobbyAction');
    const start = button('Start Game');
    fireEvent.click(start);
    fireEvent.click(start);
    await flush();
    await flush(1_000);
    expect(action.mock.calls.filter(([, name]) => name === 'start')).toHaveLength(1);
    expect(onStartGame).toHaveBeenCalledTimes(1);
    const [players, life, name, gameId] = onStartGame.mock.calls[0];
    expect(players).toHaveLength(4);
    expect(players[0]).toMatchObject({ id: user.id, local: true, commander: "Atraxa, Praetors' Voice" });
    expect(players[0].cards).toEqual([
      { name: 'Sol Ring', quantity: 1, manaCost: '' },
      { name: 'Forest', quantity: 98, manaCost: '' },
    ]);
    expect(players.slice(1).every((p: { cards: unknown[]; local: boolean }) => p.cards.length > 0 && !p.local)).toBe(
      true,
    );
    expect([life, name, gameId]).toEqual([40, 'Four', lobby.id]);
  });

  it.each([
    { field: 'Max players', value: '3', reason: 'This lobby cannot start with 3 seats.' },
    { field: 'Max players', value: '2', reason: 'This lobby cannot start with 2 seats.' },
    { field: 'Format', value: 'Modern', reason: 'This lobby cannot start in the Modern format.' },
  ])('says why a lobby created with $field $value can never start', async ({ field, value, reason }) => {
    const { device, platform, user } = await signedInDevice();
    renderShell(platform, device, user);
    fireEvent.click(button('Lobbies'));
    await flush();
    fireEvent.click(button('Create Lobby'));
    await flush();
    fireEvent.change(screen.getByLabelText(field), { target: { value } });
    fireEvent.click(button('Create Lobby'));
    await flush();
    expect(screen.getByText(`${reason} Games start from a Commander lobby of four players.`)).toBeTruthy();
    expect(screen.queryByText('Commander start requires four occupied seats and every player Ready.')).toBeNull();
    expect((button('Start Game') as HTMLButtonElement).disabled).toBe(true);
  });

  it('sends the lobby name when typing pauses or on blur, not per keystroke', async () => {
    const { device, platform, user } = await signedInDevice();
    renderShell(platform, device, user);
    await createLobbyThroughPages();
    const action = vi.spyOn(platform, 'lobbyAction');
    fireEvent.click(button('Lobby Settings'));
    const field = screen.getByLabelText('Lobby name');
    for (const text of ['C', 'Ch', 'Che', 'Ches', 'Chess']) {
      fireEvent.change(field, { target: { value: text } });
      await flush(100);
    }
    const settings = () => action.mock.calls.filter(([, name]) => name === 'settings').map(([, , fields]) => fields);
    expect(settings()).toEqual([]);
    await flush(NAME_PAUSE_MS);
    expect(settings()).toEqual([{ hostId: user.id, patch: { name: 'Chess' } }]);
    fireEvent.change(field, { target: { value: 'Chess night' } });
    fireEvent.blur(field);
    await flush(NAME_PAUSE_MS);
    expect(settings()).toHaveLength(2);
    expect(settings()[1]).toEqual({ hostId: user.id, patch: { name: 'Chess night' } });
    expect(screen.getByRole('heading', { name: 'Chess night' })).toBeTruthy();
  });
});

describe('a start while the card service does not answer', () => {
  beforeEach(() => {
    useFakeClock();
    catalogUse.cardService = true;
    forgetLookups();
    silentCardService();
  });
  const FETCHING = 'Still fetching card data from the card service…';
  const waitingWord = () => screen.queryByText(FETCHING)?.getAttribute('role') ?? null;

  it('says it is still fetching card data, then starts the game within the wait limit', async () => {
    const { device, platform, user, lobby } = await startableLobby();
    const onStartGame = renderShell(platform, device, user);
    await openByCode(lobby.code);
    fireEvent.click(button('Start Game'));
    await flush(2_900);
    expect(button('Starting…')).toBeTruthy();
    expect(waitingWord()).toBeNull();
    await flush(100);
    // Said as a status, so that a screen reader tells it too.
    expect(waitingWord()).toBe('status');
    expect(onStartGame).not.toHaveBeenCalled();
    // However many names wait in the queue, the start goes on once the wait limit has passed.
    await flush(12_000);
    expect(onStartGame).toHaveBeenCalledTimes(1);
    expect(onStartGame.mock.calls[0][0][0].cards).toEqual([
      { name: 'Sol Ring', quantity: 1, manaCost: '' },
      { name: 'Forest', quantity: 98, manaCost: '' },
    ]);
  });

  it('leaves the room during the start without being pulled into the game', async () => {
    const { device, platform, user, lobby } = await startableLobby();
    const onStartGame = renderShell(platform, device, user);
    await openByCode(lobby.code);
    fireEvent.click(button('Start Game'));
    await flush(3_000);
    fireEvent.click(button('Leave Lobby'));
    await flush();
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Play');
    await flush(20_000);
    expect(onStartGame).not.toHaveBeenCalled();
  });
});

describe('answerOrder', () => {
  it('applies only answers newer than the last applied one', () => {
    const order = answerOrder();
    const first = order.next();
    const second = order.next();
    expect(order.isLatest(first)).toBe(false);
    expect(order.apply(second)).toBe(true);
    expect(order.apply(first)).toBe(false);
  });
});

describe('rejected deck and leaving', () => {
  beforeEach(() => {
    useFakeClock();
  });

  it('edits a rejected deck in the room, sends it to the lobby and comes back with the toast', async () => {
    const { device, platform, user } = await signedInDevice();
    const lobby = await platform.createLobby(user, privateLobby('Mend'));
    const deck = await platform.createDeck(user.id, 'Mine', 'Atraxa', '1 Sol Ring');
    await platform.lobbyAction(lobby.id, 'deck', { userId: user.id, deck });
    // The services flag a deck; the local store never does, so the answer is given here.
    const getLobby = platform.getLobby.bind(platform);
    vi.spyOn(platform, 'getLobby').mockImplementation(async (id) => {
      const found = await getLobby(id);
      return (
        found && { ...found, players: found.players.map((seat) => ({ ...seat, deckIssue: 'Sol Ring is banned.' })) }
      );
    });
    renderShell(platform, device, user);
    await openByCode(lobby.code);
    await flush(800);
    expect(screen.getByRole('alert').textContent).toContain(
      'Sol Ring is banned. Edit this deck or select a different one.',
    );

    fireEvent.click(button('Edit rejected deck'));
    expect(screen.getByRole('region', { name: 'Edit deck in lobby' })).toBeTruthy();
    const action = vi.spyOn(platform, 'lobbyAction');
    fireEvent.click(button('Remove Sol Ring'));
    fireEvent.change(screen.getByLabelText('Card name'), { target: { value: 'Arcane Signet' } });
    fireEvent.click(button('Add exact name'));
    fireEvent.click(button('Save changes'));
    await flush();
    expect(action).toHaveBeenCalledWith(lobby.id, 'deck', {
      userId: user.id,
      deck: expect.objectContaining({ id: deck.id, cards: [{ name: 'Arcane Signet', quantity: 1 }] }),
    });
    expect(screen.getByText('Deck updated. Set Ready to try again.')).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'Edit deck in lobby' })).toBeNull();

    fireEvent.click(button('Leave Lobby'));
    await flush();
    expect(await platform.getLobby(lobby.id)).toBeNull();
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Play');
  });

  describe('deck edits when the lobby ends under the editor', () => {
    const stored = [
      { name: 'Sol Ring', quantity: 1 },
      { name: 'Forest', quantity: 98 },
    ];
    const edited = [
      { name: 'Forest', quantity: 98 },
      { name: 'Arcane Signet', quantity: 1 },
    ];
    const swapSolRing = () => {
      fireEvent.click(button('Remove Sol Ring'));
      fireEvent.change(screen.getByLabelText('Card name'), { target: { value: 'Arcane Signet' } });
      fireEvent.click(button('Add exact name'));
    };
    const savedToDeck = 'Your changes to Mine were saved to the deck.';

    /** A lobby ready to start whose services object to my deck while it waits; the editor open on it. */
    async function editorUnderLobby() {
      const setup = await startableLobby();
      const { platform, device, user, lobby } = setup;
      const state = { closed: false };
      const getLobby = platform.getLobby.bind(platform);
      vi.spyOn(platform, 'getLobby').mockImplementation(async (id) => {
        const found = state.closed ? null : await getLobby(id);
        return (
          found && {
            ...found,
            players: found.players.map((seat) =>
              found.status === 'waiting' ? { ...seat, deckIssue: 'Banned.' } : seat,
            ),
          }
        );
      });
      const onStartGame = renderShell(platform, device, user);
      await openByCode(lobby.code);
      await flush(800);
      fireEvent.click(button('Edit rejected deck'));
      const mySeat = async () => (await getLobby(lobby.id))?.players.find((seat) => seat.userId === user.id);
      return { ...setup, state, onStartGame, mySeat };
    }

    it.each([
      {
        what: 'a close saves them and says so with the closed-table notice',
        edit: swapSolRing,
        cards: edited,
        toast: `${TABLE_CLOSED_TEXT} ${savedToDeck}`,
        stays: false,
      },
      {
        what: 'a close says why edits the store refuses are lost',
        edit: () => (fireEvent.click(button('Remove Sol Ring')), fireEvent.click(button('Remove Forest'))),
        cards: stored,
        toast: `${TABLE_CLOSED_TEXT} Your changes to Mine could not be saved. A deck must contain at least one card.`,
        stays: true,
      },
      {
        what: 'edits the user chose to drop stay dropped',
        edit: () => (
          swapSolRing(),
          fireEvent.click(button('← Back to lobby')),
          fireEvent.click(button('Leave without saving'))
        ),
        cards: stored,
        toast: TABLE_CLOSED_TEXT,
        stays: false,
      },
    ])('$what', async ({ edit, cards, toast, stays }) => {
      const { platform, user, state, onStartGame } = await editorUnderLobby();
      edit();
      state.closed = true;
      await flush(800);
      await flush();
      expect(screen.queryByRole('region', { name: 'Edit deck in lobby' })).toBeNull();
      expect(screen.getByRole('status').textContent).toBe(toast);
      // A failure told after the editor is gone stays until the user closes it.
      expect(screen.queryByRole('button', { name: 'Dismiss notice' }) !== null).toBe(stays);
      expect((await platform.decksOf(user.id))[0].cards).toEqual(cards);
      expect(onStartGame).not.toHaveBeenCalled();
    });

    type Platform = ReturnType<typeof createPlatform>;
    /** The platform's own operations, taken before a test puts spies over them. */
    type Real = Pick<Platform, 'updateDeck' | 'deleteDeck' | 'lobbyAction'>;

    /** A promise the test answers when it chooses. */
    function held<T>() {
      let answer!: (value: T) => void;
      const promise = new Promise<T>((resolve) => (answer = resolve));
      return { promise, answer };
    }

    it.each([
      {
        what: 'unsaved edits are saved once, to the deck',
        before: async () => undefined,
        toast: `${savedToDeck} This game plays the deck as the lobby held it.`,
        deckCards: edited,
        saves: 1,
      },
      {
        what: 'a save on its way is awaited, not sent again',
        before: async (platform: Platform, _lobby: Lobby, real: Real) => {
          const save = held<void>();
          vi.spyOn(platform, 'updateDeck').mockImplementation(async (...args) => {
            await save.promise;
            return real.updateDeck(...args);
          });
          fireEvent.click(button('Save changes'));
          await flush();
          return save.answer;
        },
        toast: `${savedToDeck} This game plays the deck as the lobby held it.`,
        deckCards: edited,
        saves: 1,
      },
      {
        what: 'a lobby update on its way tells nothing of the lobby once it answers',
        before: async (platform: Platform, lobby: Lobby, real: Real) => {
          const update = held<void>();
          vi.spyOn(platform, 'lobbyAction').mockImplementation(async (id, action, fields) => {
            if (action !== 'deck') return real.lobbyAction(id, action, fields);
            await update.promise;
            return { ...(await platform.getLobby(lobby.id))! };
          });
          fireEvent.click(button('Save changes'));
          await flush();
          // The local store's save unsets Ready, as a new deck does; set again, the lobby can start.
          await real.lobbyAction(lobby.id, 'ready', { userId: lobby.hostId, ready: true });
          return update.answer;
        },
        toast: `${savedToDeck} This game plays the deck as the lobby held it.`,
        deckCards: edited,
        saves: 1,
      },
      {
        what: 'a deck being deleted is not saved',
        before: async (platform: Platform, _lobby: Lobby, real: Real) => {
          const deletion = held<void>();
          vi.spyOn(platform, 'deleteDeck').mockImplementation(async (...args) => {
            await deletion.promise;
            return real.deleteDeck(...args);
          });
          fireEvent.click(button('Delete deck'));
          fireEvent.click(within(screen.getByRole('dialog', { name: 'Delete deck' })).getByText('Delete deck'));
          await flush();
          return deletion.answer;
        },
        toast: '',
        deckCards: undefined,
        saves: 0,
      },
      {
        what: 'a delete on its way that fails is told, with the edits unsaved',
        before: async (platform: Platform) => {
          const deletion = held<void>();
          vi.spyOn(platform, 'deleteDeck').mockImplementation(async () => {
            await deletion.promise;
            throw new Error('Storage is full.');
          });
          fireEvent.click(button('Delete deck'));
          fireEvent.click(within(screen.getByRole('dialog', { name: 'Delete deck' })).getByText('Delete deck'));
          await flush();
          return deletion.answer;
        },
        toast: 'Mine could not be deleted. Storage is full.',
        deckCards: stored,
        saves: 0,
      },
    ])('a start under the editor: $what', async ({ before, toast, deckCards, saves }) => {
      const { platform, user, lobby, onStartGame, mySeat } = await editorUnderLobby();
      const seatAtStart = await mySeat();
      const real: Real = {
        updateDeck: platform.updateDeck.bind(platform),
        deleteDeck: platform.deleteDeck.bind(platform),
        lobbyAction: platform.lobbyAction.bind(platform),
      };
      swapSolRing();
      const update = vi.spyOn(platform, 'updateDeck');
      const answerLate = await before(platform, lobby, real);
      const action = vi.spyOn(platform, 'lobbyAction');

      await platform.lobbyAction(lobby.id, 'start', { hostId: user.id });
      action.mockClear();
      await flush(800);
      await flush();
      expect(screen.queryByRole('region', { name: 'Edit deck in lobby' })).toBeNull();
      answerLate?.();
      await flush();

      expect(screen.getByRole('status').textContent).toBe(toast);
      expect(update).toHaveBeenCalledTimes(saves);
      expect(action).not.toHaveBeenCalled();
      expect(screen.queryByText('Deck updated. Set Ready to try again.')).toBeNull();
      expect((await platform.decksOf(user.id))[0]?.cards).toEqual(deckCards);
      // The started lobby keeps my seat as it started, and the game plays that copy.
      expect(await mySeat()).toEqual(seatAtStart);
      expect(seatAtStart?.ready).toBe(true);
      expect(onStartGame).toHaveBeenCalledTimes(1);
      expect(onStartGame.mock.calls[0][0][0].cards.map(({ name }: { name: string }) => name)).toEqual([
        'Sol Ring',
        'Forest',
      ]);
    });
  });
});

describe('"Leave Lobby"', () => {
  beforeEach(() => {
    useFakeClock();
  });

  it.each([
    { leave: 'answers', room: false, starts: 0, notice: '' },
    { leave: 'fails', room: true, starts: 1, notice: 'The services could not be reached.' },
  ])(
    'says it is leaving, sends once, holds a start that comes meanwhile, and when it $leave follows it or not',
    async ({ leave, room, starts, notice }) => {
      const { device, platform, user, lobby } = await startableLobby();
      const onStartGame = renderShell(platform, device, user);
      await openByCode(lobby.code);
      let settle: () => void = () => undefined;
      const leaveLobby = vi.spyOn(platform, 'leaveLobby').mockReturnValue(
        new Promise<void>((resolve, reject) => {
          settle = leave === 'answers' ? resolve : () => reject(new Error(notice));
        }),
      );

      fireEvent.click(button('Leave Lobby'));
      await flush();
      expect((button('Leaving…') as HTMLButtonElement).disabled).toBe(true);
      fireEvent.click(button('Leaving…'));
      // The start arrives with the next poll, while the leave is still on its way.
      await platform.lobbyAction(lobby.id, 'start', { hostId: user.id });
      await flush(1_000);
      expect(onStartGame).not.toHaveBeenCalled();
      expect(leaveLobby).toHaveBeenCalledTimes(1);

      settle();
      await flush(2_000);
      expect(onStartGame).toHaveBeenCalledTimes(starts);
      expect(screen.queryByRole('heading', { name: 'Four' }) !== null).toBe(room);
      expect(document.querySelector('.toast')?.textContent ?? '').toBe(notice);
    },
  );

  it('after a failed leave the room stays live: it follows the lobby and can be left again', async () => {
    const { device, platform, user, lobby } = await startableLobby();
    renderShell(platform, device, user);
    await openByCode(lobby.code);
    const leaveLobby = platform.leaveLobby.bind(platform);
    vi.spyOn(platform, 'leaveLobby').mockRejectedValueOnce(new Error('The services could not be reached.'));
    fireEvent.click(button('Leave Lobby'));
    await flush();
    expect((button('Leave Lobby') as HTMLButtonElement).disabled).toBe(false);

    await platform.lobbyAction(lobby.id, 'settings', { hostId: user.id, patch: { name: 'Renamed' } });
    await flush(800);
    expect(screen.getByRole('heading', { name: 'Renamed' })).toBeTruthy();
    vi.mocked(platform.leaveLobby).mockImplementation(leaveLobby);
    fireEvent.click(button('Leave Lobby'));
    await flush();
    expect(await platform.getLobby(lobby.id)).toBeNull();
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Play');
  });
});

describe('a lobby that no longer seats the user', () => {
  beforeEach(() => {
    useFakeClock();
  });

  /** Bob hosts a lobby with two bots, Ready; Ann (the shell's user) has joined it through the shell. */
  async function annInBobsLobby() {
    const { device, platform, user: ann } = await signedInDevice();
    const bob = await platform.registerAccount('bob@example.com', 'bob', 'Bob Stone', 'password2');
    const lobby = await platform.createLobby(bob, privateLobby('Kicks'));
    const deck = await platform.createDeck(bob.id, 'Bobs', "Atraxa, Praetors' Voice", '99 Forest');
    for (let i = 0; i < 2; i += 1) await platform.lobbyAction(lobby.id, 'add-bot');
    await platform.lobbyAction(lobby.id, 'deck', { userId: bob.id, deck });
    await platform.lobbyAction(lobby.id, 'ready', { userId: bob.id, ready: true });
    // Local play acts as the account signed in on the device: Ann again, from here on.
    await platform.signIn('ann@example.com', 'password1');
    const onStartGame = renderShell(platform, device, ann);
    await openByCode(lobby.code);
    expect(screen.getByRole('heading', { name: 'Kicks' })).toBeTruthy();
    const annSeat = (await platform.getLobby(lobby.id))!.players.find((seat) => seat.userId === ann.id)!;
    // Bob's own actions, from Bob's side of the device.
    const asBob = async (act: () => Promise<unknown>) => {
      await platform.signIn('bob@example.com', 'password2');
      await act();
      await platform.signIn('ann@example.com', 'password1');
    };
    const kick = () => asBob(() => platform.lobbyAction(lobby.id, 'kick', { playerId: annSeat.id }));
    const start = () =>
      asBob(async () => {
        await platform.lobbyAction(lobby.id, 'add-bot');
        await platform.lobbyAction(lobby.id, 'start', { hostId: bob.id });
      });
    return { platform, lobby, onStartGame, kick, start };
  }

  it.each([
    { what: 'a kick', start: false },
    { what: 'a kick and the start read together', start: true },
  ])('after $what closes the room with its notice and opens no table', async ({ start: started }) => {
    const { platform, lobby, onStartGame, kick, start } = await annInBobsLobby();
    await kick();
    if (started) await start();
    expect((await platform.getLobby(lobby.id))?.status).toBe(started ? 'in-game' : 'waiting');
    await flush(800);
    await flush();
    expect(document.querySelector('.lobby-room')).toBeNull();
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Play');
    expect(screen.getByRole('status').textContent).toBe('You were removed from the lobby.');
    await flush(5_000);
    expect(onStartGame).not.toHaveBeenCalled();
  });

  /** Ann hosts "Four"; her leave ends the lobby. */
  async function annHosting() {
    const { device, platform, user, lobby } = await startableLobby();
    const onStartGame = renderShell(platform, device, user);
    await openByCode(lobby.code);
    return { platform, onStartGame };
  }

  it.each([
    { read: 'a read without her seat', open: annInBobsLobby },
    { read: 'a read of the ended lobby', open: annHosting },
  ])('while a leave is on its way, $read is the leave answering, told nothing', async ({ open }) => {
    const { platform, onStartGame } = await open();
    const leaveLobby = platform.leaveLobby.bind(platform);
    let answer: () => void = () => undefined;
    vi.spyOn(platform, 'leaveLobby').mockImplementation(async (...args) => {
      await leaveLobby(...args);
      await new Promise<void>((resolve) => (answer = resolve));
    });
    fireEvent.click(button('Leave Lobby'));
    await flush();
    expect(button('Leaving…')).toBeTruthy();
    await flush(2_400);
    answer();
    await flush();
    expect(document.querySelector('.lobby-room')).toBeNull();
    expect(document.querySelector('.toast')?.textContent ?? '').toBe('');
    expect(onStartGame).not.toHaveBeenCalled();
  });
});

describe('a lobby whose reads do not answer', () => {
  beforeEach(() => {
    useFakeClock();
  });
  const word = () => screen.queryByText('The lobby is not answering. Still trying…');

  it.each([
    { reads: 'fail', read: () => Promise.reject(new Error('The services could not be reached.')) },
    {
      reads: 'hang until their time-out',
      read: () => new Promise<never>((_, reject) => setTimeout(() => reject(new Error('Timed out.')), 15_000)),
    },
  ])('says so after a few seconds when they $reads, and no more once a read answers', async ({ read }) => {
    const { device, platform, user, lobby } = await startableLobby();
    renderShell(platform, device, user);
    await openByCode(lobby.code);
    const getLobby = platform.getLobby.bind(platform);
    const reads = vi.spyOn(platform, 'getLobby').mockImplementation(read);
    await flush(4_000);
    expect(word()).toBeNull();
    await flush(1_600);
    expect(word()?.getAttribute('role')).toBe('alert');
    // The seats stay as last read, under the word, and the room keeps trying.
    expect(screen.getByRole('heading', { name: 'Four' })).toBeTruthy();
    reads.mockImplementation(getLobby);
    await flush(16_000);
    expect(word()).toBeNull();
    expect(screen.getByRole('heading', { name: 'Four' })).toBeTruthy();
  });
});

describe('a lobby that answers after the user went to another page', () => {
  beforeEach(() => {
    useFakeClock();
  });

  /** From the home page's quick join. */
  const quickJoin = async (code: string) => {
    fireEvent.change(screen.getByLabelText('Private lobby code'), { target: { value: code } });
    fireEvent.click(button('Join'));
    await flush();
  };

  it.each([
    { from: 'the create page', slow: 'createLobby', begin: () => createLobbyThroughPages() },
    { from: 'the lobby browser', slow: 'joinLobby', begin: (code: string) => openByCode(code) },
    { from: 'the home page', slow: 'joinLobby', begin: quickJoin },
  ] as const)('from $from, opens its room over the page they went to', async ({ slow, begin }) => {
    const { device, platform, user } = await signedInDevice();
    const lobby = await platform.createLobby(user, privateLobby('Late'));
    let answer: (answered: Lobby) => void = () => undefined;
    const request = vi.spyOn(platform, slow).mockReturnValue(new Promise((resolve) => (answer = resolve)));
    renderShell(platform, device, user);
    await flush();
    await begin(lobby.code);
    expect(request).toHaveBeenCalledTimes(1);
    fireEvent.click(button('Decks'));
    await flush();
    answer(lobby);
    await flush(1_000);
    // The user asked for the lobby, and the same sign-in is still in the shell.
    expect(document.querySelector('.lobby-room')).not.toBeNull();
    expect(screen.getByRole('heading', { name: 'Late', level: 1 })).toBeTruthy();
  });
});
