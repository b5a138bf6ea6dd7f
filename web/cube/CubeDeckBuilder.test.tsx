// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage, type KeyValueStorage } from '../platform/storage';
import { CubeDeckBuilder } from './CubeDeckBuilder';

vi.mock('../catalog', () => ({ watchCatalogCard: () => null }));

afterEach(cleanup);

const KEY = 'quillmere.cube.active.u1.deck.ABCD1234';
const POOL = ['Black Lotus', 'Sol Ring', 'Counterspell'];
const UNREADABLE = 'Local deck draft could not be read. It is kept until your next change here replaces it.';

function builder(storage: KeyValueStorage) {
  const onEdit = vi.fn();
  render(
    <CubeDeckBuilder
      pool={POOL}
      submittedDeck={['Counterspell', 'Island']}
      storage={storage}
      storageKey={KEY}
      submitted={false}
      busy={false}
      onEdit={onEdit}
      onSubmit={() => undefined}
    />,
  );
  return onEdit;
}

describe('a stored working deck that cannot be used', () => {
  /** The builder's storage over a memory that the test reads directly. */
  const storedWith = (text: string, readable = true) => {
    const backing = memoryStorage();
    backing.setItem(KEY, text);
    const storage: KeyValueStorage = readable
      ? backing
      : {
          getItem: () => {
            throw new Error('The storage is locked.');
          },
          setItem: (key, value) => backing.setItem(key, value),
          removeItem: (key) => backing.removeItem(key),
        };
    return { storage, stored: () => backing.getItem(KEY) };
  };

  it.each([
    { name: 'text that is not JSON', text: '["Sol Ring", "Black Lo', readable: true },
    { name: 'a card the pool lacks', text: '["Ancestral Recall"]', readable: true },
    { name: 'a storage that cannot be read', text: '["Sol Ring"]', readable: false },
  ])('over $name: says so, keeps it until a change, then saves the change', ({ text, readable }) => {
    const { storage, stored } = storedWith(text, readable);
    const onEdit = builder(storage);
    // The submitted deck is shown, and the user is told why.
    expect(screen.getByText('Main deck · 2')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe(UNREADABLE);
    expect(stored()).toBe(text);

    // Typing an import text is no change to the deck: nothing is written yet.
    fireEvent.change(screen.getByLabelText('Cube deck text'), { target: { value: '1 Sol' } });
    expect(onEdit).toHaveBeenCalled();
    expect(stored()).toBe(text);

    fireEvent.click(screen.getByRole('button', { name: 'Add Sol Ring' }));
    expect(JSON.parse(stored()!)).toEqual(['Counterspell', 'Sol Ring', 'Island']);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    { name: 'a stored deck it can use', storage: () => storedWith('["Sol Ring","Island"]').storage },
    { name: 'no stored deck', storage: () => memoryStorage() },
  ])('says nothing over $name', ({ storage }) => {
    builder(storage());
    expect(screen.getByText('Main deck · 2')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
