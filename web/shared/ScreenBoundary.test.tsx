// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ScreenBoundary } from './ScreenBoundary';

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  consoleError.mockRestore();
  delete (globalThis as { __qmTestFaults?: unknown }).__qmTestFaults;
});

const fault = new Error('name.slice is not a function');

/** A screen that fails where `failing.when` says while `failing.on` is set, and counts its mounts. */
function flakyScreen(when: 'render' | 'effect') {
  const failing = { on: true, mounts: 0 };
  function Screen() {
    const [mountedAs] = useState(() => ++failing.mounts);
    useEffect(() => {
      if (when === 'effect' && failing.on) throw fault;
    }, []);
    if (when === 'render' && failing.on) throw fault;
    return <p>Screen mount {mountedAs}</p>;
  }
  return { failing, Screen };
}

describe('ScreenBoundary', () => {
  it.each(['render', 'effect'] as const)(
    'replaces a screen that fails in %s with the notice and logs the error',
    (when) => {
      const { Screen } = flakyScreen(when);
      const onBack = vi.fn();
      render(
        <main>
          <ScreenBoundary screen="decks" title="Decks" back={{ label: 'Back to home', onBack }}>
            <Screen />
          </ScreenBoundary>
        </main>,
      );
      const panel = screen.getByRole('region', { name: 'This screen could not be shown.' });
      expect(panel.querySelector('.screen-fault__kicker')?.textContent).toBe('Decks');
      expect(screen.getByRole('alert').textContent).toBe(
        'Something went wrong while drawing it. Reload the screen to try again.',
      );
      expect(consoleError).toHaveBeenCalledWith('The decks screen could not be shown.', fault, expect.any(String));

      fireEvent.click(screen.getByRole('button', { name: 'Back to home' }));
      expect(onBack).toHaveBeenCalledTimes(1);
    },
  );

  it('reloads by mounting the screen afresh, and shows the notice again while it still fails', () => {
    const { failing, Screen } = flakyScreen('render');
    render(
      <ScreenBoundary screen="cube" title="Vintage Cube">
        <Screen />
      </ScreenBoundary>,
    );
    expect(screen.queryByRole('button', { name: /home/i })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Reload screen' }));
    expect(screen.getByRole('heading', { name: 'This screen could not be shown.' })).toBeTruthy();

    failing.on = false;
    const mountsBefore = failing.mounts;
    fireEvent.click(screen.getByRole('button', { name: 'Reload screen' }));
    expect(screen.queryByRole('heading', { name: 'This screen could not be shown.' })).toBeNull();
    expect(screen.getByText(`Screen mount ${mountsBefore + 1}`)).toBeTruthy();
  });

  it('fills the window in a window frame', () => {
    const { Screen } = flakyScreen('render');
    render(
      <ScreenBoundary screen="table" title="Tabletop" frame="window">
        <Screen />
      </ScreenBoundary>,
    );
    expect(document.querySelector('.screen-fault-frame > .screen-fault--window')).not.toBeNull();
  });

  it.each([
    { name: 'a set that names the screen fails it', faults: new Set(['decks']), failed: true },
    { name: 'a set that names another screen leaves it', faults: new Set(['home']), failed: false },
    { name: 'no hook leaves it', faults: undefined, failed: false },
    { name: 'a hook that is not a set leaves it', faults: ['decks'], failed: false },
  ])('test-build hook: $name', ({ faults, failed }) => {
    if (faults !== undefined) (globalThis as { __qmTestFaults?: unknown }).__qmTestFaults = faults;
    render(
      <ScreenBoundary screen="decks" title="Decks">
        <p>Deck list</p>
      </ScreenBoundary>,
    );
    expect(screen.queryByText('Deck list') === null).toBe(failed);
    expect(screen.queryByRole('heading', { name: 'This screen could not be shown.' }) !== null).toBe(failed);
  });
});
