// The page journeys in the real window: the test build of the executable under Xvfb and openbox,
// driven through WebKitWebDriver (see realWindow.ts).
import { describe, expect, it } from 'vitest';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { journeys } from './pageJourneys';
import { useRealWindow } from './suites';

describe('page journeys in the real window', () => {
  const suite = useRealWindow();

  for (const journey of journeys.filter(({ only }) => only !== 'chromium'))
    it(journey.name, async () => {
      await journey.run(suite.session.page);
    });

  it('the window is "main" at 1600 x 1000 and its page is the embedded one', async () => {
    expect(await suite.session.driver.getTitle()).toBe('Quillmere');
    const rect = await suite.session.driver.manage().window().getRect();
    expect([rect.width, rect.height]).toEqual([1600, 1000]);
    expect(await suite.session.page.evaluate(() => window.__QUILLMERE__?.windowLabel, null)).toBe('main');
  });

  it('keeps local storage in the profile folder across a restart of the executable', async () => {
    await suite.session.page.goto('/');
    const written = await suite.session.page.evaluate((value) => {
      localStorage.setItem('qm-e2e-restart', value);
      return localStorage.getItem('qm-e2e-restart');
    }, 'kept across restarts');
    expect(written).toBe('kept across restarts');

    await suite.session.close();
    expect(existsSync(path.join(suite.realWindow.home, 'data/app.quillmere.client'))).toBe(true);
    suite.session = await suite.realWindow.open();
    await suite.session.page.goto('/');
    expect(await suite.session.page.evaluate(() => localStorage.getItem('qm-e2e-restart'), null)).toBe(
      'kept across restarts',
    );
  });
});
