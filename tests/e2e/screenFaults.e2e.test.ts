// A failing page in Chromium: the notice in the shell, axe on it, and the way on to other pages.
// The suite defines the fault hook before the page runs, as the desktop program's test build does.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import { seriousViolations } from './accessibility';
import { chromiumPage } from './pageDriver';
import { DEFINE_FAULT_HOOK, leaveFailingPage, openFailingPage } from './screenFaultJourney';
import { horizontalOverflow, WINDOW_SIZES } from './screens';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

describe('a failing page in Chromium', () => {
  let server: AssetServer;
  let chromium: BrowserSession;
  let context: BrowserContext | undefined;

  beforeAll(async () => {
    server = await startAssetServer();
    chromium = await launchChromium();
  });
  afterEach(async () => {
    await context?.close();
  });
  afterAll(async () => {
    await chromium?.close();
    server?.stop();
  });

  it('shows the notice with no serious accessibility fault, and the other pages still open', async () => {
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    const raw = await context.newPage();
    const uncaught: string[] = [];
    const logged: string[] = [];
    raw.on('pageerror', (error) => uncaught.push(error.message));
    raw.on('console', (message) => message.type() === 'error' && logged.push(message.text()));
    await raw.addInitScript(DEFINE_FAULT_HOOK);
    const page = chromiumPage(raw, server.url.replace(/\/$/, ''));

    await openFailingPage(page);
    expect(await seriousViolations(raw)).toEqual([]);
    for (const size of WINDOW_SIZES) {
      await raw.setViewportSize(size);
      expect(await horizontalOverflow(raw), `${size.width} x ${size.height}`).toEqual([]);
    }
    expect(logged.some((text) => text.startsWith('The decks screen could not be shown.'))).toBe(true);

    await leaveFailingPage(page);
    // Caught by the page's boundary: nothing reached the window as an uncaught error.
    expect(uncaught).toEqual([]);
  });

  it('has no fault hook unless one is defined', async () => {
    context = await chromium.browser.newContext();
    const raw = await context.newPage();
    await raw.goto(server.url);
    await raw.locator('.card-download__close').click();
    expect(await raw.evaluate(() => '__qmTestFaults' in window)).toBe(false);
  });
});
