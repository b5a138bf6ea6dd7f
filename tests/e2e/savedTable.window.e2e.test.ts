// A draft duel's damaged save in the real window: mended, or set aside for a new table and kept,
// and "Reload screen" after a fault opening a new table. The new table with its notice is
// photographed at the window's two sizes (under QM_SCREENSHOTS, or web/test-results).
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { savedDuelJourney } from './savedTableJourney';
import { WINDOW_SIZES } from './screens';

const shots = process.env.QM_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../web/test-results');

describe('a saved draft duel in the real window', () => {
  let realWindow: RealWindow;
  let session: WindowSession;

  beforeAll(async () => {
    realWindow = await startRealWindow();
    session = await realWindow.open();
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it(
    'mends a damaged save, sets an unusable one aside, and never fails twice on a reload',
    { timeout: 180_000 },
    async () => {
      const page = session.page;
      await savedDuelJourney(page);

      mkdirSync(shots, { recursive: true });
      for (const size of [...WINDOW_SIZES].reverse()) {
        await session.driver.manage().window().setRect(size);
        const viewport = await page.evaluate(
          (wanted) =>
            new Promise<number[]>((resolve) => {
              const started = Date.now();
              const check = () => {
                if ((innerWidth === wanted.width && innerHeight === wanted.height) || Date.now() - started > 5_000) {
                  requestAnimationFrame(() => requestAnimationFrame(() => resolve([innerWidth, innerHeight])));
                } else setTimeout(check, 50);
              };
              check();
            }),
          size,
        );
        expect(viewport).toEqual([size.width, size.height]);
        writeFileSync(
          path.join(shots, `saved-table-set-aside-window-${size.width}x${size.height}.png`),
          await page.screenshot(),
        );
      }
    },
  );
});
