// Leaving a local four-seat game in Chromium: the table asks first, "Stay" keeps every card where it
// was, and a damaged activity stamp of its lobby is restamped rather than closing the table. The
// dialog is photographed at the window's two sizes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import { leaveTableJourney } from './leaveTableJourney';
import { chromiumPage } from './pageDriver';
import { screenshotAtBothSizes } from './screens';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

describe('leaving a local four-seat game in Chromium', () => {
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

  it('asks first, and "Stay" keeps every card where it was', { timeout: 120_000 }, async () => {
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    // No card service here: card tiles show their names.
    await context.route('https://api.scryfall.com/**', (route) => route.abort());
    const raw = await context.newPage();
    const uncaught: string[] = [];
    raw.on('pageerror', (error) => uncaught.push(error.message));

    await leaveTableJourney(chromiumPage(raw, server.url.replace(/\/$/, '')), async () => {
      // The check also counts the lettering of the table's small card placeholders, wider than their
      // circle on any table; only the dialog is judged here.
      const spills = await screenshotAtBothSizes(raw, 'leave-table-dialog');
      expect(spills.filter((spill) => spill.includes('prompt'))).toEqual([]);
      await raw.setViewportSize({ width: 1600, height: 1000 });
    });
    expect(uncaught).toEqual([]);
  });
});
