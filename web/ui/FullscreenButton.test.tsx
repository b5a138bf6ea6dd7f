// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { FullscreenEnvironment } from '../platform/fullscreen';
import { FullscreenButton } from './FullscreenButton';

afterEach(cleanup);

const refused = () => Promise.reject(new Error('not allowed'));

/** A window that refuses both calls, over a document that enters fullscreen only if `documentAllows`. */
function environment(documentAllows: boolean): () => FullscreenEnvironment {
  let element: Element | null = null;
  const doc = {
    get fullscreenElement() {
      return element;
    },
    documentElement: {
      requestFullscreen: async () => {
        if (!documentAllows) throw new Error('denied');
        element = document.body;
      },
    },
    exitFullscreen: async () => {
      element = null;
    },
  };
  return () => ({ window: { label: 'main', isFullscreen: refused, setFullscreen: refused }, document: doc });
}

describe('the fullscreen button', () => {
  it.each([
    { name: 'the document too refuses', allows: false, label: 'Enter fullscreen' },
    { name: 'the document enters', allows: true, label: 'Exit fullscreen' },
  ])('offers what the window can do next when the window refuses and $name', async ({ allows, label }) => {
    render(<FullscreenButton environment={environment(allows)} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Enter fullscreen' })));
    expect(screen.getByRole('button').getAttribute('aria-label')).toBe(label);
  });
});
