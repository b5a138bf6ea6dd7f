// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { PLATFORM_BACKUP_KEY, PLATFORM_KEY, SESSION_KEY, UNKEPT_DAMAGE_TEXT } from '../platform/storage';
import { browserTableSyncDeps } from '../table/sync/browserTableSync';
import { AppRoot } from './AppRoot';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

/**
 * The page's own storage with Ann signed in and a damaged document that can be kept nowhere: an
 * older damaged text holds the backup key, and the page has no IndexedDB here.
 */
function damagedPage() {
  const ann = { id: 'user-ann', username: 'ann', displayName: 'Ann', passwordHash: 'remote', createdAt: 0 };
  localStorage.setItem(
    PLATFORM_KEY,
    JSON.stringify({ accounts: [ann], directory: [null], friendships: [], decks: [], lobbies: [], invites: [] }),
  );
  localStorage.setItem(PLATFORM_BACKUP_KEY, 'older damage');
  localStorage.setItem(SESSION_KEY, ann.id);
}

describe('the page platform', () => {
  it('shows the shell a damage notice that a table read first, once', async () => {
    expect(globalThis.indexedDB).toBeUndefined();
    damagedPage();
    // A table's lobby watch is the first to read the document.
    expect(await browserTableSyncDeps().getLobby('lobby-gone')).toBeNull();
    render(<AppRoot />);
    await screen.findByRole('navigation', { name: 'Quillmere navigation' });
    expect(await screen.findAllByText(UNKEPT_DAMAGE_TEXT)).toHaveLength(1);
    expect(localStorage.getItem(PLATFORM_BACKUP_KEY)).toBe('older damage');
  });
});
