import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { splashPicture, splashShown, splashWaitLimitMs } from './bootSplash';

// A page with or without the splash, whose picture decodes as told and whose frames come only when
// the test draws them.
function page(options: { splash: boolean; decode: () => Promise<void> }) {
  const frameCallbacks: FrameRequestCallback[] = [];
  const pictures: { src: string }[] = [];
  const doc = {
    querySelector: (selector: string) => (selector === '.quil-boot' && options.splash ? {} : null),
    createElement: () => {
      const picture = { src: '', decode: options.decode };
      pictures.push(picture);
      return picture;
    },
  } as unknown as Document;
  const win = {
    setTimeout: (fn: () => void, ms: number) => setTimeout(fn, ms),
    clearTimeout: (id: number) => clearTimeout(id),
    requestAnimationFrame: (callback: FrameRequestCallback) => frameCallbacks.push(callback),
  } as unknown as Window;
  const drawFrame = () => frameCallbacks.splice(0).forEach((callback) => callback(0));
  return { doc, win, drawFrame, pictures };
}

async function settled(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await vi.advanceTimersByTimeAsync(0);
  return done;
}

describe('splashShown', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('waits for the decoded picture and two drawn frames, no more', async () => {
    let decoded!: () => void;
    const { doc, win, drawFrame, pictures } = page({
      splash: true,
      decode: () => new Promise<void>((resolve) => (decoded = resolve)),
    });
    const shown = splashShown(doc, win);
    expect(pictures.map((picture) => picture.src)).toEqual([splashPicture]);
    drawFrame();
    expect(await settled(shown)).toBe(false); // a frame before the picture is ready does not count
    decoded();
    await vi.advanceTimersByTimeAsync(0);
    drawFrame();
    expect(await settled(shown)).toBe(false);
    drawFrame();
    expect(await settled(shown)).toBe(true);
  });

  it.each([
    ['a window that draws no frames', () => Promise.resolve()],
    ['a picture that never decodes', () => new Promise<void>(() => undefined)],
  ])('lets the application render after the limit with %s', async (_, decode) => {
    const { doc, win } = page({ splash: true, decode });
    const shown = splashShown(doc, win);
    await vi.advanceTimersByTimeAsync(splashWaitLimitMs - 1);
    expect(await settled(shown)).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await settled(shown)).toBe(true);
  });

  it('goes on after a picture that fails to decode, once the frames are drawn', async () => {
    const { doc, win, drawFrame } = page({ splash: true, decode: () => Promise.reject(new Error('bad picture')) });
    const shown = splashShown(doc, win);
    await vi.advanceTimersByTimeAsync(0);
    drawFrame();
    drawFrame();
    expect(await settled(shown)).toBe(true);
  });

  it('resolves at once on a page without the splash', async () => {
    const { doc, win, pictures } = page({ splash: false, decode: () => new Promise<void>(() => undefined) });
    expect(await settled(splashShown(doc, win))).toBe(true);
    expect(pictures).toEqual([]);
  });
});
