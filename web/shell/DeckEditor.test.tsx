// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlatform } from '../platform/createPlatform';
import { fakeEnvironment } from '../platform/testing/fakeEnvironment';
import { CARD_SEARCH_FAILED_TEXT, DeckEditor, NO_CARD_LIBRARY_TEXT, SEARCH_DELAY_MS } from './DeckEditor';
import { PlatformProvider } from '../ui/PlatformContext';
import { NoticePlace } from './appNotices';
import { PlatformShell } from './PlatformShell';

const searches: Array<{ query: string; resolve: (cards: unknown[]) => void; reject: (failure: Error) => void }> = [];
const catalog = { installed: true };
vi.mock('../catalog', () => ({
  searchCardNames: (query: string) => new Promise((resolve, reject) => searches.push({ query, resolve, reject })),
  isCatalogInstalled: async () => catalog.installed,
  CardArtwork: ({ name }: { name: string }) => <span>{name}</span>,
  ArtworkPicker: () => null,
}));

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  searches.length = 0;
  catalog.installed = true;
});

const card = (name: string) => ({ name, nameLower: name.toLowerCase(), typeLine: 'Artifact' });

async function renderEditor() {
  const device = fakeEnvironment();
  const platform = createPlatform(device.env);
  const user = await platform.registerAccount('ann@example.com', 'ann', 'Ann', 'password1');
  const deck = await platform.createDeck(user.id, 'Mine', 'Atraxa', '1 Sol Ring\n1 Forest');
  const onChanged = vi.fn();
  const onBack = vi.fn();
  render(
    <PlatformProvider platform={platform} storage={device.storage}>
      <NoticePlace owner={null}>
        <DeckEditor
          deck={deck}
          userId={user.id}
          backLabel="Back to decks"
          onBack={onBack}
          onOpenArtwork={vi.fn()}
          onChanged={onChanged}
          onDeleted={vi.fn()}
        />
      </NoticePlace>
    </PlatformProvider>,
  );
  return { platform, user, deck, onChanged, onBack };
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe('DeckEditor', () => {
  it('searches 160 ms after the last keystroke and shows only the answer to the latest text', async () => {
    await renderEditor();
    vi.useFakeTimers();
    type('Card name', 'so');
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS - 10));
    expect(searches).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(10));
    type('Card name', 'sol');
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS));
    expect(searches.map((s) => s.query)).toEqual(['so', 'sol']);
    // The newer answer comes first; the older one arriving later must not replace it.
    await act(async () => searches[1].resolve([card('Sol Ring')]));
    await act(async () => searches[0].resolve([card('Soldevi Adnate'), card('Sol Ring')]));
    expect(screen.queryByText('Soldevi Adnate')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Sol Ring.*Artifact/ }));
    expect(screen.getByText('2 copies')).toBeTruthy();
    expect((screen.getByLabelText('Card name') as HTMLInputElement).value).toBe('');
  });

  it.each([
    { what: 'without a card library, says why nothing is found', installed: false, note: true },
    { what: 'with a card library, finding nothing says nothing', installed: true, note: false },
  ])('$what', async ({ installed, note }) => {
    catalog.installed = installed;
    await renderEditor();
    vi.useFakeTimers();
    type('Card name', 'sol');
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS));
    await act(async () => searches[0].resolve([]));
    expect(screen.queryByText(NO_CARD_LIBRARY_TEXT) !== null).toBe(note);
    // The exact name is still added, and the note goes with the text.
    fireEvent.click(screen.getByRole('button', { name: 'Add exact name' }));
    expect(screen.getByRole('button', { name: 'Add one sol' })).toBeTruthy();
    expect(screen.queryByText(NO_CARD_LIBRARY_TEXT)).toBeNull();
  });

  it.each([
    {
      what: 'no card library',
      answer: async () => {
        catalog.installed = false;
        searches[0].resolve([]);
      },
      note: NO_CARD_LIBRARY_TEXT,
    },
    {
      what: 'a search that fails with a text',
      answer: async () => searches[0].reject(new Error('The card library could not be opened.')),
      note: 'The card library could not be opened.',
    },
    {
      what: 'a search that fails without one',
      answer: async () => searches[0].reject(new Error('')),
      note: CARD_SEARCH_FAILED_TEXT,
    },
  ])(
    'says $what in the room kept for it from the first keystroke, so nothing below moves',
    async ({ answer, note }) => {
      await renderEditor();
      vi.useFakeTimers();
      type('Card name', 's');
      const room = document.querySelector('.deck-editor__search-note');
      expect(room?.getAttribute('data-room')).toBe(NO_CARD_LIBRARY_TEXT);
      await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS));
      await act(answer);
      expect(document.querySelector('.deck-editor__search-note')).toBe(room);
      expect(room?.textContent).toBe(note);
    },
  );

  it('adds an exact name in any case into the first spelling, and ignores blanks', async () => {
    await renderEditor();
    type('Card name', '   ');
    type('Quantity', '3');
    fireEvent.click(screen.getByRole('button', { name: 'Add exact name' }));
    expect((screen.getByLabelText('Quantity') as HTMLInputElement).value).toBe('3');
    type('Card name', 'sol ring');
    type('Quantity', '2');
    fireEvent.click(screen.getByRole('button', { name: 'Add exact name' }));
    expect(screen.getByText('3 copies')).toBeTruthy();
    expect((screen.getByLabelText('Quantity') as HTMLInputElement).value).toBe('1');
  });

  it('counts one copy and one card in the singular', async () => {
    await renderEditor();
    const row = (name: string) => screen.getByText(name, { selector: '.deck-row__name' }).nextSibling?.textContent;
    expect([row('Sol Ring'), row('Forest')]).toEqual(['1 copy', '1 copy']);
    expect(screen.getByText(/^Commander deck/).textContent).toBe('Commander deck · 3 cards');
    fireEvent.click(screen.getByRole('button', { name: 'Add one Sol Ring' }));
    expect(row('Sol Ring')).toBe('2 copies');
    fireEvent.click(screen.getByRole('button', { name: 'Remove Sol Ring' }));
    fireEvent.click(screen.getByRole('button', { name: 'Remove Forest' }));
    expect(screen.getByText(/^Commander deck/).textContent).toBe('Commander deck · 1 card');
  });

  it('saves the edits, and refuses an empty deck without touching the stored one', async () => {
    const { platform, user, onChanged } = await renderEditor();
    fireEvent.click(screen.getByRole('button', { name: 'Remove Sol Ring' }));
    fireEvent.click(screen.getByRole('button', { name: 'Remove one Forest' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByText('A deck must contain at least one card.')).toBeTruthy();
    expect((await platform.decksOf(user.id))[0].cards).toHaveLength(2);

    type('Cards to add', '2 Island\r\n1 Sol Ring (CMM) 395\r\n');
    fireEvent.click(screen.getByRole('button', { name: 'Add list to deck' }));
    expect(screen.getByText('Cards added')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByText('Deck saved')).toBeTruthy();
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect((await platform.decksOf(user.id))[0].cards).toEqual([
      { name: 'Island', quantity: 2 },
      { name: 'Sol Ring', quantity: 1 },
    ]);
  });

  it('tells a failed delete in its dialog, which stays open, and sends one delete however often it is pressed', async () => {
    const { platform } = await renderEditor();
    let fail!: (error: Error) => void;
    const remove = vi.spyOn(platform, 'deleteDeck').mockReturnValue(new Promise<never>((_, reject) => (fail = reject)));
    fireEvent.click(screen.getByRole('button', { name: 'Delete deck' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Delete deck' }));
    fireEvent.click(dialog.getByRole('button', { name: 'Delete deck' }));
    fireEvent.click(dialog.getByRole('button', { name: 'Delete deck' }));
    expect(remove).toHaveBeenCalledTimes(1);
    await act(async () => fail(new Error('Deck not found.')));
    expect(dialog.getByRole('alert').textContent).toBe('Deck not found.');

    // A new try starts clean.
    remove.mockReturnValue(new Promise<never>(() => undefined));
    fireEvent.click(dialog.getByRole('button', { name: 'Delete deck' }));
    expect(dialog.queryByRole('alert')).toBeNull();
    expect(remove).toHaveBeenCalledTimes(2);
  });

  it('refuses a list entry above 250 copies with its text, beside the button and brought into view', async () => {
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    try {
      await renderEditor();
      type('Cards to add', '251 Relentless Rats');
      const add = screen.getByRole('button', { name: 'Add list to deck' });
      fireEvent.click(add);
      const alert = screen.getByRole('alert');
      expect(alert.textContent).toBe('Relentless Rats: at most 250 copies of one card are allowed.');
      expect(alert.previousElementSibling).toBe(add);
      expect(scrolled).toEqual([alert]);
      // The same mistake again is brought into view again.
      fireEvent.click(add);
      expect(scrolled).toEqual([alert, alert]);
      // A save's answer goes back to the top, by the save button.
      fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
      const saved = await screen.findByText('Deck saved');
      expect(saved.closest('.deck-editor__top')).not.toBeNull();
      expect(add.parentElement!.querySelector('[role="alert"]')).toBeNull();
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  describe('leaving', () => {
    const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
    const copies = (name: string) =>
      screen.getByRole('button', { name: `Add one ${name}` }).previousSibling?.textContent;

    it.each([
      { name: 'nothing changed', edit: () => undefined },
      {
        name: 'a card added and taken away again',
        edit: () => (click('Add one Sol Ring'), click('Remove one Sol Ring')),
      },
      { name: 'only blanks around the name', edit: () => type('Deck name', '  Mine ') },
      {
        name: 'the changes saved',
        edit: async () => (click('Add one Sol Ring'), click('Save changes'), await screen.findByText('Deck saved')),
      },
    ])('goes back at once with $name', async ({ edit }) => {
      const { onBack } = await renderEditor();
      await edit();
      click('← Back to decks');
      expect(onBack).toHaveBeenCalledTimes(1);
      expect(screen.queryByRole('dialog')).toBeNull();
    });

    it.each([
      { name: 'two more of a card', edit: () => (click('Add one Sol Ring'), click('Add one Sol Ring')) },
      { name: 'a card removed', edit: () => click('Remove Forest') },
      { name: 'a new name', edit: () => type('Deck name', 'Theirs') },
      { name: 'a new commander', edit: () => type('Commander', 'Kenrith') },
    ])('asks first with $name, and staying keeps the edits', async ({ edit }) => {
      const { onBack, platform, user } = await renderEditor();
      edit();
      const shown = document.querySelector('.deck-editor')!.innerHTML;
      const back = screen.getByRole('button', { name: '← Back to decks' });
      back.focus();
      fireEvent.click(back);
      const dialog = screen.getByRole('dialog', { name: 'Unsaved changes' });
      expect(dialog.textContent).toContain('Your changes to Mine are not saved.');
      expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Stay' }));
      fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(document.activeElement).toBe(back);
      expect(document.querySelector('.deck-editor')!.innerHTML).toBe(shown);

      fireEvent.click(back);
      click('Stay');
      expect(document.querySelector('.deck-editor')!.innerHTML).toBe(shown);
      expect(onBack).not.toHaveBeenCalled();
      fireEvent.click(back);
      click('Leave without saving');
      expect(onBack).toHaveBeenCalledTimes(1);
      expect((await platform.decksOf(user.id))[0]).toMatchObject({
        name: 'Mine',
        commander: 'Atraxa',
        cards: [
          { name: 'Sol Ring', quantity: 1 },
          { name: 'Forest', quantity: 1 },
        ],
      });
    });

    it("asks before the sidebar's navigation takes the page away, and names the deck as saved", async () => {
      const device = fakeEnvironment();
      const platform = createPlatform(device.env);
      const user = await platform.registerAccount('ann@example.com', 'ann', 'Ann', 'password1');
      await platform.createDeck(user.id, 'Mine', 'Atraxa', '1 Sol Ring\n1 Forest');
      render(
        <PlatformProvider platform={platform} storage={device.storage}>
          <NoticePlace owner={null}>
            <PlatformShell user={user} onSignOut={vi.fn()} onUserUpdated={vi.fn()} onStartGame={vi.fn()} />
          </NoticePlace>
        </PlatformProvider>,
      );
      const openMine = async () => {
        click('Decks');
        fireEvent.click(await screen.findByRole('button', { name: 'Open deck Mine' }));
      };

      // Without changes the sidebar goes at once.
      await openMine();
      click('Friends');
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(screen.queryByRole('button', { name: '← Back to decks' })).toBeNull();

      await openMine();
      click('Add one Sol Ring');
      click('Add one Sol Ring');
      for (const way of ['Home', 'Open your profile']) {
        click(way);
        click('Stay');
        expect(copies('Sol Ring')).toBe('3');
      }
      click('Home');
      click('Leave without saving');
      expect(screen.queryByRole('button', { name: '← Back to decks' })).toBeNull();
      await openMine();
      expect(copies('Sol Ring')).toBe('1');

      // Saved under a new name: nothing is left to lose, and the delete dialog names the deck so.
      type('Deck name', 'Elves');
      click('Save changes');
      await screen.findByText('Deck saved');
      click('Delete deck');
      expect(screen.getByRole('dialog', { name: 'Delete deck' }).textContent).toContain('Delete Elves?');
      click('Cancel');
      click('Home');
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(screen.queryByRole('button', { name: '← Back to decks' })).toBeNull();
    });
  });
});
