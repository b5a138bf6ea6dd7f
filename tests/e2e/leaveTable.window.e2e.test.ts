// Leaving a local four-seat game in the real window: the table asks first, "Stay" keeps every card
// where it was, and a damaged activity stamp of its lobby is restamped rather than closing the
// table. The dialog is photographed at the window's two sizes (under QM_SCREENSHOTS, or
// web/test-results).
import { describe, it } from 'vitest';
import { leaveTableJourney } from './leaveTableJourney';
import { photographWindow, useRealWindow } from './suites';

describe('leaving a local four-seat game in the real window', () => {
  const suite = useRealWindow();

  it('asks first, and "Stay" keeps every card where it was', { timeout: 180_000 }, async () => {
    const page = suite.session.page;
    try {
      await leaveTableJourney(page, () => photographWindow(suite.session, 'leave-table-dialog-window'));
    } finally {
      // The window's profile is shared by later starts: the next one starts signed out.
      await page.evaluate(() => localStorage.clear(), null);
    }
  });
});
