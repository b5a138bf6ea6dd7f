// The set-up that the browser suites share: one Chromium and one server for the suite, a fresh
// context and page for every test, and a page error fails the test it happens in.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, expect } from 'vitest';
import { playwrightDriver, type JourneyDriver } from './journeys';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

export interface LocalApp {
  server: AssetServer;
  chromium: BrowserSession;
  context: BrowserContext;
  page: Page;
  driver: JourneyDriver;
}

/**
 * Registers the hooks of a suite on the local-play build served by the asset server, each test in
 * a 1600 x 1000 page with reduced motion. Read the fields inside hooks and tests.
 */
export function useLocalApp(): LocalApp {
  const app = {} as LocalApp;
  let errors: string[] = [];
  beforeAll(async () => {
    app.server = await startAssetServer();
    app.chromium = await launchChromium();
  });
  afterAll(async () => {
    await app.chromium?.close();
    app.server?.stop();
  });
  beforeEach(async () => {
    app.context = await app.chromium.browser.newContext({
      viewport: { width: 1600, height: 1000 },
      reducedMotion: 'reduce',
    });
    app.page = await app.context.newPage();
    errors = [];
    app.page.on('pageerror', (error) => errors.push(error.message));
    app.driver = playwrightDriver(app.page);
  });
  afterEach(async () => {
    expect(errors).toEqual([]);
    await app.context.close();
  });
  return app;
}
