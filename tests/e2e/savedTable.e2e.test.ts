// A draft duel's saved table in the local-play build, damaged in storage between two openings:
// damage that can be mended is, a save that cannot be used is kept and a new table starts, and
// "Reload screen" after a fault opens a new table rather than failing on the same save again.
// The suite defines the fault hook before the page runs, as the desktop program's test build does.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import { seriousViolations } from './accessibility';
import { chromiumPage } from './pageDriver';
import { savedDuelJourney } from './savedTableJourney';
import { DEFINE_FAULT_HOOK } from './screenFaultJourney';
import { screenshotAtBothSizes } from './screens';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

describe('a saved draft duel in Chromium', () => {
  let server: AssetServer;
  let chromium: BrowserSession;
  let context: BrowserContext | undefined;

  beforeAll(async () => {
    server = await startAssetServer();
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await context?.close();
    await chromium?.close();
    server?.stop();
  });

  it(
    'mends a damaged save, sets an unusable one aside for a new table, and never fails twice on a reload',
    { timeout: 120_000 },
    async () => {
      context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
      // No card service here: card tiles show their names.
      await context.route('https://api.scryfall.com/**', (route) => route.abort());
      await context.addInitScript(DEFINE_FAULT_HOOK);
      const raw = await context.newPage();
      const uncaught: string[] = [];
      raw.on('pageerror', (error) => uncaught.push(error.message));

      await savedDuelJourney(chromiumPage(raw, server.url.replace(/\/$/, '')));
      // The new table with its notice.
      expect(await seriousViolations(raw)).toEqual([]);
      expect(await screenshotAtBothSizes(raw, 'saved-table-set-aside')).toEqual([]);
      expect(uncaught).toEqual([]);
    },
  );
});
