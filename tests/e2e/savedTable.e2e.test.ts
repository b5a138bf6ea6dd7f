// A draft duel's saved table in the local-play build, damaged in storage between two openings:
// damage that can be mended is, a save that cannot be used is kept and a new table starts, and
// "Reload screen" after a fault opens a new table rather than failing on the same save again.
// The suite defines the fault hook before the page runs, as the desktop program's test build does.
import { describe, expect, it } from 'vitest';
import { seriousViolations } from './accessibility';
import { chromiumPage } from './pageDriver';
import { savedDuelJourney } from './savedTableJourney';
import { DEFINE_FAULT_HOOK } from './screenFaultJourney';
import { screenshotAtBothSizes } from './screens';
import { useLocalApp } from './suites';

describe('a saved draft duel in Chromium', () => {
  const app = useLocalApp();

  it(
    'mends a damaged save, sets an unusable one aside for a new table, and never fails twice on a reload',
    { timeout: 120_000 },
    async () => {
      // No card service here: card tiles show their names.
      await app.context.route('https://api.scryfall.com/**', (route) => route.abort());
      await app.context.addInitScript(DEFINE_FAULT_HOOK);
      const raw = app.page;

      await savedDuelJourney(chromiumPage(raw, app.server.url.replace(/\/$/, '')));
      // The new table with its notice.
      expect(await seriousViolations(raw)).toEqual([]);
      expect(await screenshotAtBothSizes(raw, 'saved-table-set-aside')).toEqual([]);
    },
  );
});
