// A failing page in the real window: the test build defines the fault hook. The notice is checked
// with axe and photographed at the window's two sizes (under QM_SCREENSHOTS, or web/test-results).
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolationsIn } from './accessibility';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { leaveFailingPage, openFailingPage } from './screenFaultJourney';
import { WINDOW_SIZES } from './screens';

const shots = process.env.QM_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../web/test-results');

describe('a failing page in the real window', () => {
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
    'shows the notice with no serious accessibility fault, and the other pages still open',
    { timeout: 120_000 },
    async () => {
      const page = session.page;
      await openFailingPage(page);
      expect(await seriousViolationsIn(page)).toEqual([]);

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
        writeFileSync(path.join(shots, `screen-fault-${size.width}x${size.height}.png`), await page.screenshot());
      }

      await leaveFailingPage(page);
    },
  );
});
