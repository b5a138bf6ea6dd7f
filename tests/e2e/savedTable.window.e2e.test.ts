// A draft duel's damaged save in the real window: mended, or set aside for a new table and kept,
// and "Reload screen" after a fault opening a new table. The new table with its notice is
// photographed at the window's two sizes (under QM_SCREENSHOTS, or web/test-results).
import { describe, it } from 'vitest';
import { savedDuelJourney } from './savedTableJourney';
import { photographWindow, useRealWindow } from './suites';

describe('a saved draft duel in the real window', () => {
  const suite = useRealWindow();

  it(
    'mends a damaged save, sets an unusable one aside, and never fails twice on a reload',
    { timeout: 180_000 },
    async () => {
      await savedDuelJourney(suite.session.page);
      await photographWindow(suite.session, 'saved-table-set-aside-window');
    },
  );
});
