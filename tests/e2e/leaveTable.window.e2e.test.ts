// Leaving a local four-seat game in the real window: the table asks first, "Stay" keeps every card
// where it was, and a damaged activity stamp of its lobby is restamped rather than closing the
// table. The dialog is photographed at the window's two sizes (under QM_SCREENSHOTS, or
// web/test-results).
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { leaveTableJourney } from './leaveTableJourney';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { WINDOW_SIZES } from './screens';

const shots = process.env.QM_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../web/test-results');

describe('leaving a local four-seat game in the real window', () => {
  let realWindow: RealWindow;
  let session: WindowSession;

  beforeAll(async () => {
    realWindow = await startRealWindow();
    session = await realWindow.open();
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it('asks first, and "Stay" keeps every card where it was', { timeout: 180_000 }, async () => {
    const page = session.page;
    const resize = async (size: { width: number; height: number }) => {
      await session.driver.manage().window().setRect(size);
      return page.evaluate(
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
    };
    try {
      await leaveTableJourney(page, async () => {
        mkdirSync(shots, { recursive: true });
        for (const size of [...WINDOW_SIZES].reverse()) {
          expect(await resize(size)).toEqual([size.width, size.height]);
          writeFileSync(
            path.join(shots, `leave-table-dialog-window-${size.width}x${size.height}.png`),
            await page.screenshot(),
          );
        }
      });
    } finally {
      // The window's profile is shared by later starts: the next one starts signed out.
      await page.evaluate(() => localStorage.clear(), null);
    }
  });
});
