// The shell's pages as a new user meets them, in Chromium against the asset server (see inViewJourney.ts).
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  closedNoticeFits,
  cubeUnknownCode,
  deckListErrorInView,
  devPlayerLooksEnabled,
  pagesOpenAtTheirTop,
  photoErrorInView,
  type Resize,
} from './inViewJourney';
import { registerAnn } from './pageJourneys';
import { chromiumPage, type PageDriver } from './pageDriver';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

describe('the shell as a new user meets it, in Chromium', () => {
  let server: AssetServer;
  let chromium: BrowserSession;
  let context: BrowserContext;
  let page: Page;
  let driver: PageDriver;
  let errors: string[];
  const resize: Resize = (size) => page.setViewportSize(size);

  beforeAll(async () => {
    server = await startAssetServer();
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await chromium?.close();
    server?.stop();
  });
  beforeEach(async () => {
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    await context.route(/^https:\/\//, (route) => route.abort());
    page = await context.newPage();
    errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    driver = chromiumPage(page, server.url.replace(/\/$/, ''));
    await registerAnn(driver);
  });
  afterEach(async () => {
    expect(errors).toEqual([]);
    await context.close();
  });

  it('opens each page at its top and shows the photo and deck-list errors in view', { timeout: 90_000 }, async () => {
    await pagesOpenAtTheirTop(driver);
    await photoErrorInView(driver, resize);
    await deckListErrorInView(driver, resize);
  });

  it(
    'draws "Add dev player" enabled and fits the closed-table notice with its error icon',
    { timeout: 90_000 },
    async () => {
      await devPlayerLooksEnabled(driver, resize);
      await closedNoticeFits(driver, resize);
    },
  );

  it('says an unknown cube code is not found', async () => {
    await cubeUnknownCode(driver);
  });
});
