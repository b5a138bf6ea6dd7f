// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { ACTIVE_GAME_BACKUP_KEY, activeGameKey } from '../table/sync';
import { AppScreens } from './AppRoot';
import { waitingLobby } from './fixtures';
import { PlatformProvider } from '../ui/PlatformContext';

afterEach(cleanup);

function renderRoot() {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const refresh = vi.spyOn(platform, 'refreshUser');
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <AppScreens />
    </PlatformProvider>,
  );
  return { device, platform, refresh };
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

async function register() {
  fireEvent.click(screen.getByRole('button', { name: 'Register' }));
  type('Email', 'ann@example.com');
  type('Username', 'ann');
  type('Display name', 'Ann <b>Lee</b>');
  type('Password', 'password1');
  fireEvent.click(screen.getByRole('button', { name: 'Create account' }));
  await screen.findByRole('navigation', { name: 'Quillmere navigation' });
}

describe('AppRoot', () => {
  it('refreshes the user once per signed-in id, not for every new copy of the user', async () => {
    const { refresh } = renderRoot();
    expect(refresh).not.toHaveBeenCalled();
    await register();
    await waitFor(() => expect(refresh).toHaveBeenCalledTimes(1));
    // Each refresh answers a new object for the same id; that must not ask again.
    await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it('shows names as text, follows the theme and goes back to the sign-in screen on logout', async () => {
    const { device } = renderRoot();
    await register();
    expect(document.querySelector('.morvane-shell__account-line')?.textContent).toBe('@ann · Level 1');
    expect(document.querySelector('.morvane-shell__account-name')?.textContent).toContain('Ann <b>Lee</b>');
    expect(document.querySelector('.morvane-shell__account-name b')).toBeNull();
    expect(document.documentElement.dataset.theme).toBe('dark');

    fireEvent.click(screen.getByRole('button', { name: 'Open your profile' }));
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Profile & Settings');
    fireEvent.click(screen.getByRole('button', { name: 'Logout' }));
    await screen.findByText('Sign in to play');
    expect(device.storage.getItem('quillmere.session.v1')).toBeNull();
  });

  it('marks "Lobbies" on the create page and titles each page', async () => {
    renderRoot();
    await register();
    const nav = screen.getByRole('navigation', { name: 'Quillmere navigation' });
    expect([...nav.querySelectorAll('button')].map((b) => b.textContent)).toEqual([
      'Home',
      'Friends',
      'Lobbies',
      'Decks',
      'Vintage Cube',
      'League',
      'Profile & Settings',
    ]);
    expect(screen.getByRole('button', { name: 'Home' }).getAttribute('aria-current')).toBe('page');
    fireEvent.click(screen.getByRole('button', { name: 'League' }));
    expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('League');
  });

  it('keeps a damaged running game of an online user before removing it at start', async () => {
    const device = fakeEnvironment();
    const user = await createPlatform(device.env).registerAccount('ann@example.com', 'ann', 'Ann', 'password1');
    const online = createPlatform({
      ...device.env,
      base: 'https://services.test/api',
      fetch: async () => new Response(JSON.stringify({ user }), { status: 200 }),
    });
    const seat = (id: string) => ({ id, name: id, avatar: 'A', commander: 'C', cards: [], local: id === user.id });
    const record = JSON.stringify({
      players: [seat(user.id), seat('u2'), seat('u3'), { ...seat('u4'), cards: null }],
      startingLife: 40,
      lobbyName: 'Pod',
      gameId: 'lobby-1',
      seed: 5,
      engine: 'tabletop',
      leagueEligible: false,
    });
    device.storage.setItem(activeGameKey(user.id), record);
    render(
      <PlatformProvider platform={online} storage={device.storage}>
        <AppScreens />
      </PlatformProvider>,
    );
    await screen.findByRole('navigation', { name: 'Quillmere navigation' });
    expect(device.storage.getItem(ACTIVE_GAME_BACKUP_KEY)).toBe(record);
    expect(device.storage.getItem(activeGameKey(user.id))).toBeNull();
  });
});

describe('a stored sign-in at start', () => {
  /** A device with Ann signed in and stored, whose services answer "/me" as the case says. */
  async function startWith(status: number, body: string) {
    const device = fakeEnvironment();
    const user = await createPlatform(device.env).registerAccount('ann@example.com', 'ann', 'Ann', 'password1');
    device.storage.setItem('quillmere.remote-token.v1', 'old-token');
    const online = createPlatform({
      ...device.env,
      base: 'https://services.test/api',
      fetch: async () => new Response(body, { status }),
    });
    render(
      <PlatformProvider platform={online} storage={device.storage}>
        <AppScreens />
      </PlatformProvider>,
    );
    return { device, user };
  }

  it('refused as signed out opens the sign-in screen and forgets the sign-in', async () => {
    const { device } = await startWith(401, '{"error":"Sign in again."}');
    await screen.findByText('Sign in to play');
    expect(screen.queryByRole('navigation', { name: 'Quillmere navigation' })).toBeNull();
    expect(device.storage.getItem('quillmere.session.v1')).toBeNull();
    expect(device.storage.getItem('quillmere.remote-token.v1')).toBeNull();
  });

  it.each([
    { name: 'a refusal of another kind', status: 403, body: '{"error":"Forbidden."}' },
    { name: 'a services fault', status: 500, body: '' },
    { name: "a portal's page", status: 200, body: '<html><body>Sign in to this network</body></html>' },
  ])('kept through $name, as before', async ({ status, body }) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { device, user } = await startWith(status, body);
    await screen.findByRole('navigation', { name: 'Quillmere navigation' });
    await waitFor(() => expect(error).toHaveBeenCalled());
    expect(screen.getByRole('navigation', { name: 'Quillmere navigation' })).toBeTruthy();
    expect(device.storage.getItem('quillmere.session.v1')).toBe(user.id);
    error.mockRestore();
  });
});

/** A promise the test answers, or fails, when it chooses. */
function held<T>() {
  let answer!: (value: T) => void;
  let fail!: (error: Error) => void;
  const promise = new Promise<T>((resolve, reject) => ((answer = resolve), (fail = reject)));
  return { promise, answer, fail };
}

const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
/** Fills and submits the account security form whose button is `button`. */
function submitSecurity(button: string, fields: Record<string, string>) {
  const form = screen.getByRole('button', { name: button }).closest('form')!;
  for (const [label, value] of Object.entries(fields)) {
    fireEvent.change(within(form).getByLabelText(label), { target: { value } });
  }
  fireEvent.submit(form);
}
const answersSettle = () => act(async () => undefined);

describe('answers for a sign-in that has ended', () => {
  it('drops a refresh of the user that answers for an earlier sign-in, and one for another account', async () => {
    const { platform, refresh } = renderRoot();
    const answers = [held<ReturnType<typeof platform.currentUser>>(), held<ReturnType<typeof platform.currentUser>>()];
    refresh.mockReturnValueOnce(answers[0].promise).mockReturnValueOnce(answers[1].promise);
    await register();
    const ann = platform.currentUser()!;
    click('Open your profile');
    click('Logout');
    await screen.findByText('Sign in to play');
    // The same account again: a new sign-in, which the first one's answer must not reach.
    fireEvent.change(screen.getByLabelText('Email or username'), { target: { value: 'ann' } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'password1' } });
    fireEvent.submit(screen.getByLabelText('Email or username').closest('form')!);
    await screen.findByRole('navigation', { name: 'Quillmere navigation' });

    answers[0].answer({ ...ann, displayName: 'Ann Earlier' });
    answers[1].answer({ ...ann, id: 'user-other', displayName: 'Someone Else' });
    await answersSettle();
    expect(document.querySelector('.morvane-shell__account-name')?.textContent).toContain('Ann <b>Lee</b>');
    expect(refresh).toHaveBeenCalledTimes(2);
  });
});

describe('account changes that answer after the user left the profile page', () => {
  it.each([
    {
      what: 'a profile save that fails',
      operation: 'saveProfile',
      send: () => click('Save profile'),
      outcome: (answer: ReturnType<typeof held<never>>) => answer.fail(new Error('Quillmere service error (500).')),
      notice: 'Your profile could not be saved. Quillmere service error (500).',
      stays: true,
    },
    {
      what: 'a profile save that succeeds, with the user it answers',
      operation: 'saveProfile',
      send: () => {
        fireEvent.change(screen.getByLabelText('Bio'), { target: { value: 'Plays green.' } });
        click('Save profile');
      },
      outcome: (answer: ReturnType<typeof held<never>>, user: object) =>
        answer.answer({ ...user, bio: 'Plays green.' } as never),
      notice: 'Profile saved',
      stays: false,
    },
    {
      what: 'a password change that fails',
      operation: 'changePassword',
      send: () =>
        submitSecurity('Update password', {
          'Current password': 'password1',
          'New password': 'password9',
          'Confirm password': 'password9',
        }),
      outcome: (answer: ReturnType<typeof held<never>>) => answer.fail(new Error('Current password is incorrect.')),
      notice: 'Your password could not be changed. Current password is incorrect.',
      stays: true,
    },
  ] as const)(
    'tells $what in the notice place of the page the user went to',
    async ({ operation, send, outcome, notice, stays }) => {
      const { platform } = renderRoot();
      await register();
      const answer = held<never>();
      vi.spyOn(platform, operation).mockReturnValue(answer.promise);
      click('Open your profile');
      send();
      click('Decks');
      outcome(answer, platform.currentUser()!);
      await answersSettle();
      expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('Decks');
      const topBar = within(document.querySelector('.morvane-shell__topbar')!);
      expect(topBar.getByRole('status').textContent).toBe(notice);
      // A failure told on a page the user went to stays until they close it.
      expect(topBar.queryByRole('button', { name: 'Dismiss notice' }) !== null).toBe(stays);
    },
  );
});

describe('Logout with requests of the sign-in on their way', () => {
  const passwordFields = {
    'Current password': 'password1',
    'New password': 'password9',
    'Confirm password': 'password9',
  };
  // Each change the profile page sends, with what its answer and its failure say.
  const changes = [
    {
      what: 'a profile save',
      operation: 'saveProfile',
      send: () => click('Save profile'),
      saved: 'Profile saved',
      failed: 'Your profile could not be saved. Quillmere service error (500).',
    },
    {
      what: 'an email change',
      operation: 'changeEmail',
      send: () => submitSecurity('Update email', { 'New email': 'later@example.com', 'Current password': 'password1' }),
      saved: 'Email updated',
      failed: 'Your sign-in email could not be changed. Quillmere service error (500).',
    },
    {
      what: 'a password change',
      operation: 'changePassword',
      send: () => submitSecurity('Update password', passwordFields),
      saved: 'Password updated',
      failed: 'Your password could not be changed. Quillmere service error (500).',
    },
    {
      what: 'a two-factor change',
      operation: 'disableTwoFactor',
      send: () => submitSecurity('Disable 2FA', { 'Current password': 'password1', '6-digit code': '123456' }),
      saved: 'Two-factor authentication disabled',
      failed: 'Two-factor authentication could not be changed. Quillmere service error (500).',
    },
  ] as const;
  const outcomes = [
    { outcome: 'answers', settle: (answer: ReturnType<typeof held<unknown>>, user: object) => answer.answer(user) },
    {
      outcome: 'fails',
      settle: (answer: ReturnType<typeof held<unknown>>) => answer.fail(new Error('Quillmere service error (500).')),
    },
  ];
  const signInNotice = () => document.querySelector('.quil-auth__notice')?.textContent ?? '';

  /** Ann signed in (with authenticator codes on, so the two-factor row offers its change), on her profile. */
  async function onProfile() {
    const root = renderRoot();
    root.refresh.mockImplementation(async () => ({ ...root.platform.currentUser()!, twoFactorEnabled: true }));
    await register();
    click('Open your profile');
    await screen.findByRole('button', { name: 'Disable 2FA' });
    return { ...root, ann: { ...root.platform.currentUser()!, twoFactorEnabled: true } };
  }

  it.each(changes.flatMap((change) => outcomes.map((outcome) => ({ ...change, ...outcome }))))(
    'waits for $what that $outcome, says "Signing out…" meanwhile, and tells the outcome',
    async ({ operation, send, settle, outcome, saved, failed }) => {
      const { device, platform, ann } = await onProfile();
      const answer = held<unknown>();
      vi.spyOn(platform, operation).mockReturnValue(answer.promise as never);
      send();
      click('Logout');
      await answersSettle();
      const logout = screen.getByRole('button', { name: 'Signing out…' }) as HTMLButtonElement;
      expect(logout.disabled).toBe(true);
      fireEvent.click(logout);
      expect(screen.queryByText('Sign in to play')).toBeNull();
      expect(device.storage.getItem('quillmere.session.v1')).toBe(ann.id);

      await act(async () => settle(answer, ann));
      await screen.findByText('Sign in to play');
      expect(signInNotice()).toBe(outcome === 'answers' ? saved : failed);
      expect(device.storage.getItem('quillmere.session.v1')).toBeNull();
    },
  );

  it('tells every outcome it waited for, one line each', async () => {
    const { platform } = await onProfile();
    const save = held<never>();
    const password = held<never>();
    vi.spyOn(platform, 'saveProfile').mockReturnValue(save.promise);
    vi.spyOn(platform, 'changePassword').mockReturnValue(password.promise);
    click('Save profile');
    submitSecurity('Update password', passwordFields);
    click('Logout');
    await act(async () => password.answer({ ok: true } as never));
    expect(screen.queryByText('Sign in to play')).toBeNull();
    await act(async () => save.fail(new Error('Quillmere service error (500).')));
    await screen.findByText('Sign in to play');
    expect(signInNotice()).toBe('Password updated\nYour profile could not be saved. Quillmere service error (500).');
  });

  it('signs out at once with nothing on its way, and a later sign-in screen says nothing of the last one', async () => {
    const { platform } = await onProfile();
    const save = held<never>();
    vi.spyOn(platform, 'saveProfile').mockReturnValue(save.promise);
    click('Logout');
    await screen.findByText('Sign in to play');
    expect(signInNotice()).toBe('');
    expect(platform.saveProfile).not.toHaveBeenCalled();
  });

  const lobby = waitingLobby({ hostId: 'user-host' });
  const seatedText =
    'You are still seated in "Friday Four". To leave it, join it from Home with the code F4F4F4 and choose Leave Lobby.';

  it.each([
    {
      entry: 'a join',
      operation: 'joinLobby',
      start: () => {
        fireEvent.change(screen.getByLabelText('Private lobby code'), { target: { value: 'F4F4F4' } });
        click('Join');
      },
    },
    {
      entry: 'Create lobby',
      operation: 'createLobby',
      start: async () => {
        click('Create Lobby');
        const submit = await screen.findByRole('button', { name: 'Create Lobby' });
        await waitFor(() => expect((submit as HTMLButtonElement).disabled).toBe(false));
        fireEvent.click(submit);
      },
    },
  ] as const)(
    'opens no room for $entry that answers while it waits, and names the lobby',
    async ({ operation, start }) => {
      const { device, platform, refresh } = renderRoot();
      const answer = held<never>();
      vi.spyOn(platform, 'findLobbyByCode').mockResolvedValue(structuredClone(lobby) as never);
      vi.spyOn(platform, operation).mockReturnValue(answer.promise);
      const leave = vi.spyOn(platform, 'leaveLobby');
      await register();
      // The home page is built afresh when the sign-in's refresh answers: that comes first.
      await waitFor(() => expect(refresh).toHaveBeenCalled());
      await answersSettle();
      await start();
      await waitFor(() => expect(platform[operation]).toHaveBeenCalledTimes(1));
      click('Open your profile');
      click('Logout');

      await act(async () => answer.answer(structuredClone(lobby) as never));
      await screen.findByText('Sign in to play');
      expect(signInNotice()).toBe(seatedText);
      expect(document.querySelector('.lobby-room')).toBeNull();
      expect(leave).not.toHaveBeenCalled();
      expect(device.storage.getItem('quillmere.session.v1')).toBeNull();
    },
  );
});

describe('the running game at sign-in', () => {
  it('resumes a stored four-seat game of the account that signs in, and keeps its record', async () => {
    const device = fakeEnvironment();
    const user = await createPlatform(device.env).registerAccount('ann@example.com', 'ann', 'Ann', 'password1');
    createPlatform(device.env).signOut();
    const online = createPlatform({
      ...device.env,
      base: 'https://services.test/api',
      fetch: async (input: RequestInfo | URL) =>
        String(input).includes('/actions')
          ? new Response('[]', { status: 200 })
          : new Response(JSON.stringify({ user, token: 'token-ann' }), { status: 200 }),
    });
    const seat = (id: string) => ({ id, name: id, avatar: 'A', commander: 'C', cards: [], local: id === user.id });
    const record = JSON.stringify({
      players: [seat(user.id), seat('u2'), seat('u3'), seat('u4')],
      startingLife: 40,
      lobbyName: 'Pod',
      gameId: 'lobby-1',
      seed: 5,
      engine: 'tabletop',
      leagueEligible: false,
    });
    device.storage.setItem(activeGameKey(user.id), record);
    render(
      <PlatformProvider platform={online} storage={device.storage}>
        <AppScreens />
      </PlatformProvider>,
    );
    type('Email or username', 'ann');
    type('Password', 'password1');
    fireEvent.submit(screen.getByLabelText('Email or username').closest('form')!);

    await screen.findByRole('main', { name: 'Commander tabletop' });
    expect(screen.queryByRole('navigation', { name: 'Quillmere navigation' })).toBeNull();
    expect(JSON.parse(device.storage.getItem(activeGameKey(user.id))!)).toEqual(JSON.parse(record));
  });
});
