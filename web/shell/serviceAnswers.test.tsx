// @vitest-environment jsdom
// Pages given answers of the services that are not answers: they say what failed instead of
// showing "no Forge" or an empty authenticator key.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import type { UserProfile } from '../platform/records';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { AccountSecurity } from './AccountSecurity';
import { CreateLobbyPage, FORGE_UNCHECKED_TEXT } from './CreateLobbyPage';

afterEach(cleanup);

const BASE = 'https://services.example/api';
const PORTAL_PAGE = '<!doctype html><html><body>Sign in to this network</body></html>';
const me: UserProfile = { id: 'me', username: 'me', displayName: 'Me', email: 'me@x.io' };

type Answer = string | Error;

/** An online platform whose services answer "METHOD /path" from a table; the bodies sent are kept. */
function renderOnline(answers: Record<string, Answer>, page: ReactNode) {
  const posted: Array<{ key: string; body: unknown }> = [];
  const device = fakeEnvironment({
    base: BASE,
    fetch: async (url, init) => {
      const key = `${init.method} ${url.slice(BASE.length)}`;
      posted.push({ key, body: init.body === undefined ? undefined : JSON.parse(String(init.body)) });
      const answer = answers[key];
      if (answer instanceof Error) throw answer;
      return new Response(answer ?? '{"error":"Not found."}', { status: answer === undefined ? 404 : 200 });
    },
  });
  render(
    <PlatformProvider platform={createPlatform(device.env)} storage={device.storage}>
      <NoticePlace owner={null}>{page}</NoticePlace>
    </PlatformProvider>,
  );
  return posted;
}

const LOBBY = JSON.stringify({ id: 'lobby-1', code: 'ABC123', name: 'Commander Night', hostId: 'me' });

describe('the create page when the Forge question fails', () => {
  it.each([
    { name: 'a portal page', health: PORTAL_PAGE, told: true, offered: false },
    { name: 'an answer without the flag', health: '{"ok":true}', told: false, offered: false },
    { name: 'a flag that is not true', health: '{"forge":"yes"}', told: false, offered: false },
    { name: 'no connection', health: new TypeError('Failed to fetch'), told: true, offered: false },
    { name: 'Forge not run', health: '{"forge":false}', told: false, offered: false },
    { name: 'Forge run', health: '{"forge":true}', told: false, offered: true },
  ])('on $name: told is $told, the Forge choice offered is $offered', async ({ health, told, offered }) => {
    const onCreated = vi.fn();
    const posted = renderOnline(
      { 'GET /health': health, 'POST /lobbies': LOBBY },
      <CreateLobbyPage user={me} onCancel={vi.fn()} onCreated={onCreated} />,
    );
    const create = await screen.findByRole('button', { name: 'Create Lobby' });
    expect(screen.queryByText(FORGE_UNCHECKED_TEXT) !== null).toBe(told);
    if (told) expect(screen.getByRole('alert').textContent).toBe(FORGE_UNCHECKED_TEXT);
    expect(screen.queryByLabelText('Rules engine') !== null).toBe(offered);

    fireEvent.click(create);
    await act(async () => {});
    expect(onCreated).toHaveBeenCalledTimes(1);
    // Without Forge the lobby is sent without an engine, which plays on the tabletop.
    const sent = posted.find(({ key }) => key === 'POST /lobbies')?.body as Record<string, unknown>;
    expect(sent.engine).toBe(offered ? 'forge' : undefined);
  });

  it('says nothing of Forge for a format Forge does not play', async () => {
    renderOnline({ 'GET /health': PORTAL_PAGE }, <CreateLobbyPage user={me} onCancel={vi.fn()} onCreated={vi.fn()} />);
    await screen.findByRole('alert');
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'Modern' } });
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('two-factor set-up', () => {
  async function setUp(answer: Answer) {
    const onUserUpdated = vi.fn();
    renderOnline(
      { 'POST /account/2fa/setup': answer },
      <AccountSecurity user={me} notify={vi.fn()} onUserUpdated={onUserUpdated} />,
    );
    const row = screen.getByText('Two-factor authentication').closest('details')!;
    fireEvent.change(within(row).getByLabelText('Current password'), { target: { value: 'password1' } });
    fireEvent.click(within(row).getByRole('button', { name: 'Set up 2FA' }));
    await act(async () => {});
    return row;
  }

  it('shows the key the services sent', async () => {
    const row = await setUp('{"secret":"JBSWY3DPEHPK3PXP"}');
    expect(row.querySelector('.security-key')?.textContent).toBe('JBSWY3DPEHPK3PXP');
    expect(screen.getByText('Add the key to your authenticator, then enter its code').getAttribute('role')).toBe(
      'status',
    );
  });

  // An empty key would leave the user with a code field for a key they never got.
  it.each([
    { name: 'a portal page', answer: PORTAL_PAGE },
    { name: 'an empty object', answer: '{}' },
    { name: 'an empty key', answer: '{"secret":""}' },
    { name: 'a key that is not text', answer: '{"secret":123456}' },
  ])('given $name, says the key could not be read and stays at set-up', async ({ answer }) => {
    const row = await setUp(answer);
    expect(screen.getByRole('alert').textContent).toBe('The setup key could not be read. Try again.');
    expect(row.querySelector('.security-key')).toBeNull();
    expect(within(row).queryByLabelText('6-digit code')).toBeNull();
    expect(within(row).getByRole('button', { name: 'Set up 2FA' })).toBeTruthy();
  });
});
