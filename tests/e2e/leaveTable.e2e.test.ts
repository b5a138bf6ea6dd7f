// Leaving a local four-seat game in Chromium: the table asks first, "Stay" keeps every card where it
// was, and a damaged activity stamp of its lobby is restamped rather than closing the table. The
// dialog is photographed at the window's two sizes.
import { describe, expect, it } from 'vitest';
import { leaveTableJourney } from './leaveTableJourney';
import { chromiumPage } from './pageDriver';
import { screenshotAtBothSizes } from './screens';
import { useLocalApp } from './suites';

describe('leaving a local four-seat game in Chromium', () => {
  const app = useLocalApp();

  it('asks first, and "Stay" keeps every card where it was', { timeout: 120_000 }, async () => {
    // No card service here: card tiles show their names.
    await app.context.route('https://api.scryfall.com/**', (route) => route.abort());
    const raw = app.page;

    await leaveTableJourney(chromiumPage(raw, app.server.url.replace(/\/$/, '')), async () => {
      // The check also counts the lettering of the table's small card placeholders, wider than their
      // circle on any table; only the dialog is judged here.
      const spills = await screenshotAtBothSizes(raw, 'leave-table-dialog');
      expect(spills.filter((spill) => spill.includes('prompt'))).toEqual([]);
      await raw.setViewportSize({ width: 1600, height: 1000 });
    });
  });
});
