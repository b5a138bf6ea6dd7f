// @vitest-environment jsdom
// Commands whose failure answers after the user went to another page: each is told in the notice
// place of the page they are on, and stays there until they close it.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { PlatformProvider } from '../ui/PlatformContext';
import { AppScreens } from './AppRoot';

vi.mock('../catalog', async (original) => ({
  ...(await original<typeof import('../catalog')>()),
  isCatalogInstalled: async () => true,
  searchCardNames: async () => [],
  CardArtwork: ({ name }: { name: string }) => <span>{name}</span>,
  ArtworkPicker: () => null,
}));

afterEach(cleanup);

const settle = () => act(async () => undefined);
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const topBar = () => within(document.querySelector('.morvane-shell__topbar')!);

/** A promise the test fails when it chooses. */
function held() {
  let fail!: (error: Error) => void;
  const promise = new Promise<never>((_, reject) => (fail = reject));
  return { promise, fail };
}

async function signedIn() {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const user = await platform.registerAccount('ann@example.com', 'ann', 'Ann', 'password1');
  await platform.createDeck(user.id, 'Mine', 'Atraxa', '1 Sol Ring\n1 Forest');
  // One Forge table of hers, interrupted, for Home to offer reopening.
  const lobby = await platform.createLobby(user, {
    name: 'Friday Four',
    format: 'Commander',
    privacy: 'private',
    maxPlayers: 4,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: '',
    bracket: 3,
  });
  vi.spyOn(platform, 'listActiveGames').mockResolvedValue([
    { ...lobby, status: 'in-game', engine: 'forge', interrupted: true },
  ]);
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <AppScreens />
    </PlatformProvider>,
  );
  await screen.findByRole('navigation', { name: 'Quillmere navigation' });
  await screen.findByRole('region', { name: 'Your Forge tables' });
  return platform;
}

type Operation = 'createDeck' | 'updateDeck' | 'deleteDeck' | 'createLobby' | 'findLobbyByCode' | 'lobbyAction';
const commands: { what: string; operation: Operation; send: () => Promise<void> | void; told: string }[] = [
  {
    what: 'a deck import',
    operation: 'createDeck',
    send: () => {
      click('Decks');
      type('Commander', 'Krenko, Mob Boss');
      click('Import Commander deck');
    },
    told: 'Your deck could not be imported. The device storage is full.',
  },
  {
    what: 'a deck save the user left without waiting for',
    operation: 'updateDeck',
    send: async () => {
      click('Decks');
      await settle();
      click('Open deck Mine');
      click('Remove Forest');
      click('Save changes');
    },
    told: 'Your changes to Mine could not be saved. The device storage is full.',
  },
  {
    what: 'a deck delete whose dialog the user closed',
    operation: 'deleteDeck',
    send: async () => {
      click('Decks');
      await settle();
      click('Open deck Mine');
      click('Delete deck');
      fireEvent.click(
        within(screen.getByRole('dialog', { name: 'Delete deck' })).getByRole('button', { name: 'Delete deck' }),
      );
      click('Cancel');
    },
    told: 'Mine could not be deleted. The device storage is full.',
  },
  {
    what: 'a lobby create',
    operation: 'createLobby',
    send: async () => {
      click('Lobbies');
      click('Create Lobby');
      await settle();
      fireEvent.submit(screen.getByRole('button', { name: 'Create Lobby' }).closest('form')!);
    },
    told: 'Your lobby could not be created. The device storage is full.',
  },
  {
    what: 'a join by code on the lobby browser',
    operation: 'findLobbyByCode',
    send: () => {
      click('Lobbies');
      type('Private lobby code', 'ABC123');
      click('Join by code');
    },
    told: 'The device storage is full.',
  },
  {
    what: 'a reopen of a Forge table on Home',
    operation: 'lobbyAction',
    send: async () => {
      click('Reopen lobby: Friday Four');
    },
    told: 'Your Forge table could not be reopened. The device storage is full.',
  },
];

it.each(commands)('tells $what that fails after the user left its page, until they close it', async (command) => {
  const platform = await signedIn();
  const answer = held();
  vi.spyOn(platform, command.operation).mockReturnValue(answer.promise as never);
  await command.send();
  await settle();
  click('League');
  // The editor asks first while its changes are not stored.
  if (screen.queryByRole('button', { name: 'Leave without saving' })) click('Leave without saving');
  expect(document.querySelector('.morvane-shell__title')?.textContent).toBe('League');

  answer.fail(new Error('The device storage is full.'));
  await settle();
  expect(topBar().getByRole('status').textContent).toBe(command.told);
  click('Dismiss notice');
  expect(topBar().getByRole('status').textContent).toBe('');
});

it('tells a failure on the page that asked as it always did: for its time, with no close button', async () => {
  const platform = await signedIn();
  vi.spyOn(platform, 'findLobbyByCode').mockRejectedValue(new Error('Lobby code not found.'));
  click('Lobbies');
  type('Private lobby code', 'ABC123');
  click('Join by code');
  await settle();
  expect(topBar().getByRole('status').textContent).toBe('Lobby code not found.');
  expect(topBar().queryByRole('button', { name: 'Dismiss notice' })).toBeNull();
});
