// The page journeys in Chromium, against the asset server (the fast place).
import { afterAll, beforeAll, describe, it } from 'vitest';
import { journeys } from './pageJourneys';
import { chromiumPage } from './pageDriver';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

describe('page journeys in Chromium', () => {
  let server: AssetServer;
  let chromium: BrowserSession;

  beforeAll(async () => {
    server = await startAssetServer();
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await chromium?.close();
    server?.stop();
  });

  for (const journey of journeys.filter(({ only }) => only !== 'window'))
    it(journey.name, async () => {
      const context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 } });
      try {
        await journey.run(chromiumPage(await context.newPage(), server.url.replace(/\/$/, '')));
      } finally {
        await context.close();
      }
    });
});
