// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import type { Deck } from '../platform/records';
import { knownList, type ListState } from '../shared/listState';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { DecksPage } from './DecksPage';

vi.mock('../catalog', () => ({
  CardArtwork: ({ name }: { name: string }) => <span>{name}</span>,
  ArtworkPicker: () => null,
}));

afterEach(cleanup);

function renderDecks(decks: ListState<Deck> = knownList([]), device = fakeEnvironment()) {
  const platform = createPlatform(device.env);
  const onSaved = vi.fn();
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>
        <DecksPage user={{ id: 'me', username: 'me' }} decks={decks} notify={vi.fn()} onSaved={onSaved} />
      </NoticePlace>
    </PlatformProvider>,
  );
  return onSaved;
}

const field = (label: string) => screen.getByLabelText(label);
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const importDeck = () => fireEvent.click(screen.getByRole('button', { name: 'Import Commander deck' }));
const shownError = () => screen.queryByRole('alert')?.textContent ?? null;

describe('deck import error', () => {
  it.each([
    {
      name: 'an unreadable line',
      fields: { Commander: 'Krenko, Mob Boss', 'Card list': '1 Sol Ring\n\n3' },
      error: 'Could not read deck line 3: "3"',
      keptBy: ['Deck name', 'Commander'],
      clearedBy: 'Card list',
    },
    {
      name: 'a blank commander',
      fields: { Commander: '  ' },
      error: 'Deck name and commander are required.',
      keptBy: ['Card list'],
      clearedBy: 'Commander',
    },
    {
      name: 'a blank name',
      fields: { 'Deck name': '', Commander: 'Krenko, Mob Boss' },
      error: 'Deck name and commander are required.',
      keptBy: ['Card list'],
      clearedBy: 'Deck name',
    },
  ])('$name: stays while other fields change, goes once its field is edited', async (row) => {
    const onSaved = renderDecks();
    for (const [label, value] of Object.entries(row.fields)) type(label, value);
    importDeck();
    await screen.findByRole('alert');
    expect(shownError()).toBe(row.error);
    for (const label of row.keptBy) type(label, `${(field(label) as HTMLInputElement).value} `);
    expect(shownError()).toBe(row.error);
    type(row.clearedBy, 'Sol Ring');
    expect(shownError()).toBeNull();
    expect(onSaved).not.toHaveBeenCalled();
  });
});

describe('deck library', () => {
  const deck: Deck = {
    id: 'd1',
    ownerId: 'me',
    name: 'Goblins',
    commander: 'Krenko, Mob Boss',
    format: 'Commander',
    cards: [{ name: 'Sol Ring', quantity: 1 }],
    updatedAt: 0,
  };

  it.each<{ what: string; decks: ListState<Deck>; shown: string[] }>([
    { what: 'asking', decks: { status: 'asking' }, shown: [] },
    {
      what: 'failed',
      decks: { status: 'failed', error: new Error('The local store could not be read.') },
      shown: ['The local store could not be read.'],
    },
    { what: 'empty', decks: knownList([]), shown: ['Import a deck to see it here.'] },
    { what: 'some', decks: knownList([deck]), shown: ['Goblins'] },
  ])('says where decks come from only once there are known to be none: $what', ({ decks, shown }) => {
    renderDecks(decks);
    const library = document.querySelector('.decks-page__library')!;
    const texts = [...library.querySelectorAll('.empty-note, [role="alert"], .deck-card__name')].map(
      (node) => node.textContent,
    );
    expect(texts).toEqual(shown);
  });

  it('tells an import, a save and a delete from the editor apart', async () => {
    const device = fakeEnvironment();
    const stored = await createPlatform(device.env).createDeck('me', 'Goblins', 'Krenko, Mob Boss', '1 Sol Ring');
    const onSaved = renderDecks(knownList([stored]), device);
    type('Commander', 'Krenko, Mob Boss');
    importDeck();
    await vi.waitFor(() => expect(onSaved).toHaveBeenLastCalledWith('Commander deck imported'));

    fireEvent.click(screen.getByRole('button', { name: 'Open deck Goblins' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('Deck saved');
    expect(onSaved).toHaveBeenLastCalledWith('Deck saved');

    fireEvent.click(screen.getByRole('button', { name: 'Delete deck' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete deck' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete deck' }));
    await vi.waitFor(() => expect(onSaved).toHaveBeenLastCalledWith('Deck deleted'));
  });
});
