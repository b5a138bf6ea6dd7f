// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act, cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { gzipSync } from 'node:zlib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UNKEPT_SAVE_TEXT } from '../platform/storage';
import { ArtworkPicker, ARTWORK_NOT_SAVED_TEXT } from './ArtworkPicker';
import { CardArtwork } from './CardArtwork';
import { CardDownloadModal } from './CardDownloadModal';
import { installCardCatalog, UNREACHABLE_TEXT } from './installCardCatalog';
import { UNREADABLE_ANSWER_TEXT } from './cardServiceRequest';
import { INCOMPLETE_CATALOG_TEXT, INSTALL_MARKER_KEY } from './cardCatalog';
import { toCatalogCard } from './catalogCard';
import { fireIce, noImage } from './fixtures';
import { setArtworkOverride } from './setArtworkOverride';
import { configureCardService } from './settings';
import { chunkedBody, fakeCardService, json, jsonLines, resetCatalog, type Route } from './testing';
import { watchCatalogCard } from './watchCatalogCard';

// Installs here write a thousand records; on a busy machine that takes more than the default second.
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(resetCatalog);
afterEach(() => {
  cleanup();
  standIn.install = undefined;
});

// An install a test stands in for, to hold the dialog at a step; the others run the real one.
const standIn = vi.hoisted(() => ({ install: undefined as undefined | typeof installCardCatalog }));
vi.mock('./installCardCatalog', async (load) => {
  const real = await load<typeof import('./installCardCatalog')>();
  return {
    ...real,
    installCardCatalog: (...args: Parameters<typeof installCardCatalog>) =>
      (standIn.install ?? real.installCardCatalog)(...args),
  };
});

/** A card service whose exact-name answers the test releases one by one. */
function heldAnswers() {
  const held = new Map<string, (response: Response) => void>();
  fakeCardService({
    '/cards/named': (url) => new Promise((resolve) => held.set(url.searchParams.get('exact')!, resolve)),
  });
  return async (name: string, card: unknown) => {
    await waitFor(() => expect(held.has(name)).toBe(true));
    await act(async () => held.get(name)!(json(card)));
  };
}

function Probe({ name }: { name: string }) {
  const card = watchCatalogCard(name);
  return <output>{card ? `${card.nameLower}: ${card.manaCost}` : 'nothing'}</output>;
}

describe('watchCatalogCard', () => {
  it('shows only the answer for the name it watches now', async () => {
    const answer = heldAnswers();
    const view = render(<Probe name="Fire" />);
    view.rerender(<Probe name="Mox Pearl" />);
    await answer('Mox Pearl', noImage);
    expect(screen.getByRole('status').textContent).toBe('mox pearl: {0}');
    view.rerender(<Probe name="Fire" />);
    expect(screen.getByRole('status').textContent).toBe('nothing');
    await answer('Fire', fireIce);
    expect(screen.getByRole('status').textContent).toBe('fire: {1}{R} // {1}{U}');
  });

  it('lets go of the look-ups of views that are gone, so a later view is not held behind them', async () => {
    configureCardService({ requestInterval: 200 });
    const fetch = fakeCardService({
      '/cards/named': (url) => json({ ...noImage, name: url.searchParams.get('exact') }),
    });
    const names = Array.from({ length: 20 }, (_, i) => `Card ${i}`);
    const screenful = render(
      <>
        {names.map((name) => (
          <Probe key={name} name={name} />
        ))}
      </>,
    );
    screenful.unmount();
    render(<Probe name="Later" />);
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('later: {0}'));
    // At most the first was sent before the views went; none of the others ever was.
    const asked = fetch.mock.calls.map(([url]) => new URL(String(url)).searchParams.get('exact'));
    expect(asked.at(-1)).toBe('Later');
    expect(asked.length).toBeLessThanOrEqual(2);
  });

  it('reloads every tile of a name when its override changes, and returns to the default when cleared', async () => {
    fakeCardService({ '/cards/named': () => json(fireIce) });
    render(
      <>
        <CardArtwork name="Fire // Ice" />
        <CardArtwork name="fire // ice" compact />
        <CardArtwork name="Ice" />
      </>,
    );
    const images = () => screen.queryAllByRole('img').map((img) => img.getAttribute('src'));
    await waitFor(() => expect(images()).toEqual(Array(3).fill('https://img.test/large/fire-ice.jpg')));
    await act(() =>
      setArtworkOverride('FIRE // ICE', {
        ...toCatalogCard(fireIce),
        printingId: 'x',
        imageUrl: 'https://img.test/normal/chosen.jpg',
      }),
    );
    await waitFor(() =>
      expect(images()).toEqual([
        'https://img.test/large/chosen.jpg',
        'https://img.test/large/chosen.jpg',
        'https://img.test/large/fire-ice.jpg',
      ]),
    );
    await act(() => setArtworkOverride('Fire // Ice', null));
    await waitFor(() => expect(images()).toEqual(Array(3).fill('https://img.test/large/fire-ice.jpg')));
  });

  it('draws the name beside an icon when there is no image', async () => {
    fakeCardService({ '/cards/named': () => json(noImage) });
    render(<CardArtwork name="Mox Pearl" compact />);
    await waitFor(() => expect(screen.getByText('Mox Pearl')).toBeTruthy());
    expect(screen.queryByRole('img')).toBeNull();
  });
});

describe('CardDownloadModal', () => {
  const FILE = 'https://files.test/o.jsonl.gz';
  const serve = (bytes: Uint8Array) =>
    fakeCardService({
      '/bulk-data': () => json({ data: [{ type: 'oracle_cards', jsonl_download_uri: FILE, updated_at: 'v' }] }),
      [FILE]: () => new Response(chunkedBody(bytes, 512)),
    });

  it('shows the progress capped at 100 and completes after the ready text', async () => {
    const cards = Array.from({ length: 1000 }, (_, i) => ({ name: `Card ${i}` }));
    serve(gzipSync(jsonLines(cards)));
    let completed = 0;
    render(<CardDownloadModal onClose={() => undefined} onComplete={() => completed++} />);
    expect(screen.getByRole('status').textContent).toBe('Ready to install');
    fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
    expect(screen.getByRole('button', { name: 'Installing…' })).toHaveProperty('disabled', true);
    // The dialog can be closed at any time; closing cancels the install (below).
    expect(
      screen.getAllByRole('button', { name: 'Not now' }).every((button) => !(button as HTMLButtonElement).disabled),
    ).toBe(true);
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('1,000 cards are ready.'));
    expect(screen.getByRole('progressbar', { name: 'Card library installation' }).getAttribute('aria-valuenow')).toBe(
      '100',
    );
    expect(screen.getByText('100%')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Download card library' })).toHaveProperty('disabled', true);
    expect(completed).toBe(0);
    await waitFor(() => expect(completed).toBe(1));
  });

  /** A download that sends its headers and then holds its bytes until the test lets them go. */
  const serveHeld = () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const bytes = gzipSync(jsonLines([noImage]));
    fakeCardService({
      '/bulk-data': () => json({ data: [{ type: 'oracle_cards', jsonl_download_uri: FILE, updated_at: 'v' }] }),
      [FILE]: () =>
        new Response(
          new ReadableStream<Uint8Array>({
            async pull(controller) {
              await gate;
              controller.enqueue(bytes);
              controller.close();
            },
          }),
        ),
    });
    return release;
  };
  const storeNames = () =>
    new Promise<string[]>((resolve) => {
      const open = indexedDB.open('quillmere-card-database');
      open.onsuccess = () => {
        resolve([...open.result.objectStoreNames]);
        open.result.close();
      };
    });

  it.each<{ name: string; leave: (view: ReturnType<typeof render>) => void; closes: number }>([
    {
      name: 'the close button',
      leave: () => fireEvent.click(screen.getAllByRole('button', { name: 'Not now' })[0]),
      closes: 1,
    },
    {
      name: '"Not now"',
      leave: () => fireEvent.click(screen.getAllByRole('button', { name: 'Not now' })[1]),
      closes: 1,
    },
    // Escape counts wherever the focus is: the dialog opens over a screen that keeps it.
    { name: 'Escape', leave: () => fireEvent.keyDown(document.body, { key: 'Escape' }), closes: 1 },
    { name: 'leaving the screen', leave: (view) => view.unmount(), closes: 0 },
  ])('cancels a running install through $name and keeps what was there', async ({ leave, closes }) => {
    const release = serveHeld();
    const writes = vi.spyOn(Storage.prototype, 'setItem');
    let closed = 0;
    let completed = 0;
    const view = render(<CardDownloadModal onClose={() => closed++} onComplete={() => completed++} />);
    fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toMatch(/^Downloading card names/));
    leave(view);
    expect(closed).toBe(closes);
    release();
    cleanup();
    // The cancelled install lets go, and the next one (a new start) runs to the end.
    serve(gzipSync(jsonLines([noImage])));
    render(<CardDownloadModal onClose={() => undefined} onComplete={() => completed++} />);
    // Pressed again while it still says another install runs.
    await waitFor(() => {
      if (screen.getByRole('status').textContent === '1 cards are ready.') return;
      fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
      throw new Error('not installed yet');
    });
    await waitFor(() => expect(completed).toBe(1));
    expect(await storeNames()).toEqual(['cards']);
    // Only the second install finished: the cancelled one never wrote a marker.
    expect(writes.mock.calls.filter(([key]) => key === INSTALL_MARKER_KEY)).toHaveLength(1);
    writes.mockRestore();
  });

  type Ends = { done(): void; fail(error: Error): void };
  it.each<{ name: string; end: (ends: Ends) => void; alert: string | null; closed: number; completed: number }>([
    { name: 'as installed', end: ({ done }) => done(), alert: null, closed: 0, completed: 1 },
    {
      name: 'with the previous catalog kept, closable again',
      end: ({ fail }) => fail(new Error(INCOMPLETE_CATALOG_TEXT)),
      alert: INCOMPLETE_CATALOG_TEXT,
      closed: 1,
      completed: 0,
    },
  ])('cannot be closed once the new catalog goes live, and ends $name', async ({ end, alert, closed, completed }) => {
    let ends!: Ends;
    let cancel: AbortSignal | undefined;
    standIn.install = (progress, options) =>
      new Promise<number>((resolve, reject) => {
        ends = {
          done: () => {
            progress(100, '13 cards are ready.');
            resolve(13);
          },
          fail: reject,
        };
        cancel = options?.signal;
        progress(99, 'Saving cards… 13 / 13');
        options?.onSwap?.();
      });
    const calls = { closed: 0, completed: 0 };
    render(<CardDownloadModal onClose={() => calls.closed++} onComplete={() => calls.completed++} />);
    fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
    const notNow = () => screen.getAllByRole('button', { name: 'Not now' });
    expect(notNow().map((button) => (button as HTMLButtonElement).disabled)).toEqual([true, true]);
    notNow().forEach((button) => fireEvent.click(button));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(calls.closed).toBe(0);
    expect(cancel?.aborted).toBe(false);

    await act(async () => end(ends));
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(alert);
    fireEvent.click(notNow()[1]);
    await waitFor(() => expect(calls).toEqual({ closed, completed }));
  });

  it.each<{ name: string; close: () => void }>([
    { name: 'the close button', close: () => fireEvent.click(screen.getAllByRole('button', { name: 'Not now' })[0]) },
    { name: '"Not now"', close: () => fireEvent.click(screen.getAllByRole('button', { name: 'Not now' })[1]) },
    { name: 'Escape', close: () => fireEvent.keyDown(document.body, { key: 'Escape' }) },
  ])('stays open through $name pressed in the same moment the new catalog begins to go live', async ({ close }) => {
    let swap!: () => void;
    let cancel: AbortSignal | undefined;
    standIn.install = (progress, options) =>
      new Promise<number>(() => {
        cancel = options?.signal;
        swap = () => options?.onSwap?.();
        progress(99, 'Saving cards… 13 / 13');
      });
    let closed = 0;
    render(<CardDownloadModal onClose={() => closed++} onComplete={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Saving cards… 13 / 13'));
    // The swap begins and the close follows before the dialog is drawn again.
    swap();
    close();
    expect(closed).toBe(0);
    expect(cancel?.aborted).toBe(false);
  });

  it('shows a failure with the bar back at the start and no status that disagrees with the alert', async () => {
    // The web view's own text for a request that never reached the service is replaced by ours.
    fakeCardService({ '/bulk-data': () => Promise.reject(new TypeError('Load failed')) });
    render(<CardDownloadModal onClose={() => undefined} onComplete={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(UNREACHABLE_TEXT));
    expect(screen.getByRole('status').textContent).toBe('');
    expect(screen.queryByText('Ready to install')).toBeNull();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByRole('button', { name: 'Download card library' })).toHaveProperty('disabled', false);
  });

  it('shows a failure as an alert and lets the user try again', async () => {
    serve(gzipSync(''));
    render(<CardDownloadModal onClose={() => undefined} onComplete={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe('The card catalog download holds no cards.'),
    );
    expect(localStorage.getItem(INSTALL_MARKER_KEY)).toBeNull();
    expect(screen.getByRole('button', { name: 'Download card library' })).toHaveProperty('disabled', false);
    serve(gzipSync(jsonLines([noImage])));
    fireEvent.click(screen.getByRole('button', { name: 'Download card library' }));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('1 cards are ready.'));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('ArtworkPicker', () => {
  it('lists the printings, marks the current one and stores the choice', async () => {
    const printings = ['alpha', 'beta'].map((set, i) => ({
      ...fireIce,
      id: `p-${set}`,
      set,
      set_name: `Set ${set}`,
      collector_number: String(i + 1),
      released_at: `199${i}-01-01`,
    }));
    fakeCardService({
      '/cards/named': () => json(printings[1]),
      '/cards/search': () => json({ data: printings, has_more: false }),
    });
    let chosen: unknown = 'none';
    let closed = 0;
    render(<ArtworkPicker name="Fire // Ice" onClose={() => closed++} onSelect={(printing) => (chosen = printing)} />);
    expect(screen.getByRole('dialog', { name: 'Choose artwork for Fire // Ice' })).toBeTruthy();
    await waitFor(() => expect(screen.getByText('2 printings')).toBeTruthy());
    await waitFor(() => expect(screen.getByText('Selected')).toBeTruthy());
    expect(screen.getByText('BETA · #2 · 1991')).toBeTruthy();
    expect(screen.getByAltText('Fire // Ice — Set beta').closest('button')?.getAttribute('aria-current')).toBe('true');
    fireEvent.click(screen.getByAltText('Fire // Ice — Set alpha'));
    await waitFor(() => expect(closed).toBe(1));
    expect(chosen).toMatchObject({ printingId: 'p-alpha', setCode: 'ALPHA' });
    expect(JSON.parse(localStorage.getItem('quillmere.card-artwork.v1')!)['fire // ice'].printingId).toBe('p-alpha');
  });

  it.each([
    { name: 'a printing', pick: () => fireEvent.click(screen.getByAltText('Fire // Ice — Set alpha')) },
    {
      name: 'the default artwork',
      pick: () => fireEvent.click(screen.getByRole('button', { name: 'Use default artwork' })),
    },
  ])('with local storage full, choosing $name says it was not saved and applies nothing', async ({ pick }) => {
    const printing = { ...fireIce, id: 'p-alpha', set: 'alpha', set_name: 'Set alpha', collector_number: '1' };
    fakeCardService({
      '/cards/named': () => json(printing),
      '/cards/search': () => json({ data: [printing], has_more: false }),
    });
    const before = JSON.stringify({ 'fire // ice': { printingId: 'p-old' } });
    localStorage.setItem('quillmere.card-artwork.v1', before);
    const full = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
    const onSelect = vi.fn();
    const onClose = vi.fn();
    try {
      render(<ArtworkPicker name="Fire // Ice" onClose={onClose} onSelect={onSelect} />);
      await waitFor(() => expect(screen.getByText('1 printing')).toBeTruthy());
      pick();
      await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(ARTWORK_NOT_SAVED_TEXT));
    } finally {
      full.mockRestore();
    }
    expect(screen.getByRole('dialog', { name: 'Choose artwork for Fire // Ice' })).toBeTruthy();
    expect(onSelect).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(localStorage.getItem('quillmere.card-artwork.v1')).toBe(before);
  });

  it.each([
    {
      name: 'its close button',
      close: () => fireEvent.click(screen.getByRole('button', { name: 'Close artwork picker' })),
    },
    { name: 'Escape', close: () => fireEvent.keyDown(document.body, { key: 'Escape' }) },
  ])('closes through $name without choosing', ({ close }) => {
    fakeCardService({ '/cards/search': () => new Promise<Response>(() => undefined) });
    const onSelect = vi.fn();
    const onClose = vi.fn();
    render(<ArtworkPicker name="Fire // Ice" onClose={onClose} onSelect={onSelect} />);
    fireEvent.keyDown(document.body, { key: 'Enter' });
    expect(onClose).not.toHaveBeenCalled();
    close();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSelect).not.toHaveBeenCalled();
    expect(localStorage.getItem('quillmere.card-artwork.v1')).toBeNull();
  });

  it('says a choice over damaged choices that could be kept nowhere was not saved for that reason', async () => {
    const printing = { ...fireIce, id: 'p-alpha', set: 'alpha', set_name: 'Set alpha', collector_number: '1' };
    fakeCardService({
      '/cards/named': () => json(printing),
      '/cards/search': () => json({ data: [printing], has_more: false }),
    });
    // Damaged a second time, with no backup database to take the first damage from the backup key.
    vi.stubGlobal('indexedDB', undefined);
    localStorage.setItem('quillmere.card-artwork.v1', '{"fire // ice": ');
    localStorage.setItem('quillmere.card-artwork.backup.v1', '{"bolt": ');
    const onClose = vi.fn();
    render(<ArtworkPicker name="Fire // Ice" onClose={onClose} />);
    await waitFor(() => expect(screen.getByText('1 printing')).toBeTruthy());
    fireEvent.click(screen.getByAltText('Fire // Ice — Set alpha'));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(UNKEPT_SAVE_TEXT));
    expect(onClose).not.toHaveBeenCalled();
    expect(localStorage.getItem('quillmere.card-artwork.v1')).toBe('{"fire // ice": ');
  });

  it('shows the failure text of the printings, with no heading over a list that did not come', async () => {
    fakeCardService({ '/cards/search': () => json({}, 404) });
    render(<ArtworkPicker name="Nothing" onClose={() => undefined} />);
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('No printings found for this card.'));
    expect(screen.queryByText('Official printings')).toBeNull();
    // The card has no printings: asking again would find none.
    expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
  });

  const alpha = { ...fireIce, id: 'p-alpha', set: 'alpha', set_name: 'Set alpha', collector_number: '1' };
  it.each<{ name: string; routes: Record<string, Route>; count: string | null; text: string | null; retry: boolean }>([
    {
      name: 'a 404 on the second page keeps the first',
      routes: {
        '/cards/search': () => json({ data: [alpha], has_more: true, next_page: 'https://cards.test/more' }),
        '/more': () => json({ object: 'error' }, 404),
      },
      count: '1 printing',
      text: null,
      retry: false,
    },
    {
      name: 'an empty list says the card has none',
      routes: { '/cards/search': () => json({ data: [], has_more: false }) },
      count: null,
      text: 'No printings found for this card.',
      retry: false,
    },
    {
      name: "a portal's page is told in our words",
      routes: { '/cards/search': () => new Response('<!doctype html><p>Sign in</p>') },
      count: null,
      text: UNREADABLE_ANSWER_TEXT,
      retry: true,
    },
  ])('$name', async ({ routes, count, text, retry }) => {
    fakeCardService(routes);
    render(<ArtworkPicker name="Fire // Ice" onClose={() => undefined} />);
    await waitFor(() => expect(screen.queryByRole('status')).toBeNull());
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(text);
    expect(screen.queryByText(/printings?$/)?.textContent ?? null).toBe(count);
    expect(screen.queryAllByRole('listitem')).toHaveLength(count ? 1 : 0);
    expect(screen.queryByRole('button', { name: 'Try again' }) !== null).toBe(retry);
  });

  it('offers to try again after a time-out, and asks again', async () => {
    configureCardService({ requestTimeout: 50 });
    const printing = { ...fireIce, id: 'p-alpha', set: 'alpha', set_name: 'Set alpha', collector_number: '1' };
    let answer = (): Promise<Response> => new Promise<Response>(() => undefined);
    fakeCardService({ '/cards/search': () => answer() });
    try {
      render(<ArtworkPicker name="Fire // Ice" onClose={() => undefined} />);
      expect(screen.getByText('Official printings')).toBeTruthy();
      await waitFor(() => expect(screen.getByRole('alert').textContent).toMatch(/^The card service did not answer/));
      expect(screen.queryByText('Official printings')).toBeNull();
      answer = async () => json({ data: [printing], has_more: false });
      fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
      await waitFor(() => expect(screen.getByText('1 printing')).toBeTruthy());
      expect(screen.getByAltText('Fire // Ice — Set alpha')).toBeTruthy();
      expect(screen.queryByRole('alert')).toBeNull();
      expect(screen.queryByRole('button', { name: 'Try again' })).toBeNull();
    } finally {
      configureCardService({ requestTimeout: 10_000 });
    }
  });
});
