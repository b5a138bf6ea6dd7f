import { describe, expect, it, vi } from 'vitest';
import { queryFullscreen, toggleFullscreen, type FullscreenDocument } from './fullscreen';
import type { NativeWindow } from './native';

const refused = () => Promise.reject(new Error('Command plugin:window|set_fullscreen not allowed by ACL'));

function nativeWindow(overrides: Partial<NativeWindow> = {}) {
  let fullscreen = false;
  const window: NativeWindow = {
    label: 'main',
    isFullscreen: vi.fn(async () => fullscreen),
    setFullscreen: vi.fn(async (value: boolean) => {
      fullscreen = value;
    }),
    ...overrides,
  };
  return window;
}

function fakeDocument(fullscreen: boolean, fails = false) {
  const element = {} as Element;
  const doc = {
    fullscreenElement: fullscreen ? element : null,
    documentElement: {
      requestFullscreen: vi.fn(() => (fails ? Promise.reject(new Error('denied')) : Promise.resolve())),
    },
    exitFullscreen: vi.fn(() => (fails ? Promise.reject(new Error('denied')) : Promise.resolve())),
  };
  return doc satisfies FullscreenDocument;
}

describe('queryFullscreen', () => {
  it('takes the window answer', async () => {
    const window = nativeWindow({ isFullscreen: async () => true });
    await expect(queryFullscreen({ window, document: fakeDocument(false) })).resolves.toBe(true);
  });

  it.each([true, false])('falls back to the document (fullscreen %s) when the call fails', async (documentState) => {
    const window = nativeWindow({ isFullscreen: refused });
    await expect(queryFullscreen({ window, document: fakeDocument(documentState) })).resolves.toBe(documentState);
  });
});

describe('toggleFullscreen', () => {
  it('sets the window to the opposite of its state, both ways', async () => {
    const window = nativeWindow();
    const doc = fakeDocument(false);
    await expect(toggleFullscreen({ window, document: doc })).resolves.toBe(true);
    await expect(toggleFullscreen({ window, document: doc })).resolves.toBe(false);
    expect(window.setFullscreen).toHaveBeenNthCalledWith(1, true);
    expect(window.setFullscreen).toHaveBeenNthCalledWith(2, false);
    expect(doc.documentElement.requestFullscreen).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'the query is refused', overrides: { isFullscreen: refused } },
    { name: 'the setter is refused', overrides: { setFullscreen: refused } },
  ])('uses the document when $name', async ({ overrides }) => {
    const entering = fakeDocument(false);
    await expect(toggleFullscreen({ window: nativeWindow(overrides), document: entering })).resolves.toBe(true);
    expect(entering.documentElement.requestFullscreen).toHaveBeenCalledOnce();

    const leaving = fakeDocument(true);
    await expect(toggleFullscreen({ window: nativeWindow(overrides), document: leaving })).resolves.toBe(false);
    expect(leaving.exitFullscreen).toHaveBeenCalledOnce();
  });

  it('answers the unchanged state when the document refuses too', async () => {
    const window = nativeWindow({ isFullscreen: refused });
    await expect(toggleFullscreen({ window, document: fakeDocument(false, true) })).resolves.toBe(false);
    await expect(toggleFullscreen({ window, document: fakeDocument(true, true) })).resolves.toBe(true);
  });
});
