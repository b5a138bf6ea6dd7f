// The shell's pages as a new user meets them, in the real window (see inViewJourney.ts).
import { afterAll, beforeAll, describe, it } from 'vitest';
import {
  closedNoticeFits,
  cubeUnknownCode,
  deckListErrorInView,
  devPlayerLooksEnabled,
  pagesOpenAtTheirTop,
  photoErrorInView,
  type Resize,
} from './inViewJourney';
import { registerAnn } from './pageJourneys';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';

describe('the shell as a new user meets it, in the real window', () => {
  let realWindow: RealWindow;
  let session: WindowSession;
  // The window manager applies the size after the call: wait until the page has it.
  const resize: Resize = async (size) => {
    await session.driver.manage().window().setRect(size);
    await session.page.evaluate(
      (wanted) =>
        new Promise<void>((resolve, reject) => {
          const started = Date.now();
          const check = () => {
            if (innerWidth === wanted.width && innerHeight === wanted.height) resolve();
            else if (Date.now() - started > 5_000)
              reject(new Error(`the viewport stayed ${innerWidth} x ${innerHeight}`));
            else setTimeout(check, 50);
          };
          check();
        }),
      size,
    );
  };

  beforeAll(async () => {
    realWindow = await startRealWindow();
    session = await realWindow.open();
    await registerAnn(session.page);
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it('opens each page at its top and shows the photo and deck-list errors in view', { timeout: 120_000 }, async () => {
    await pagesOpenAtTheirTop(session.page);
    await photoErrorInView(session.page, resize);
    await deckListErrorInView(session.page, resize);
  });

  it(
    'draws "Add dev player" enabled and fits the closed-table notice with its error icon',
    { timeout: 120_000 },
    async () => {
      await devPlayerLooksEnabled(session.page, resize);
      await closedNoticeFits(session.page, resize);
    },
  );

  it('says an unknown cube code is not found', { timeout: 60_000 }, async () => {
    await cubeUnknownCode(session.page);
  });
});
