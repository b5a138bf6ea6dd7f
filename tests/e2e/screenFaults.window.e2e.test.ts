// A failing page in the real window: the test build defines the fault hook. The notice is checked
// with axe and photographed at the window's two sizes (under QM_SCREENSHOTS, or web/test-results).
import { describe, expect, it } from 'vitest';
import { seriousViolationsIn } from './accessibility';
import { leaveFailingPage, openFailingPage } from './screenFaultJourney';
import { photographWindow, useRealWindow } from './suites';

describe('a failing page in the real window', () => {
  const suite = useRealWindow();

  it(
    'shows the notice with no serious accessibility fault, and the other pages still open',
    { timeout: 120_000 },
    async () => {
      const page = suite.session.page;
      await openFailingPage(page);
      expect(await seriousViolationsIn(page)).toEqual([]);
      await photographWindow(suite.session, 'screen-fault');
      await leaveFailingPage(page);
    },
  );
});
