import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolations } from './accessibility';
import { startCardServiceStub, type CardServiceStub } from './cardServiceStub';
import { catalogInstallJourney, type JourneyPage } from './catalogJourney';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

describe('the card library in Chromium', () => {
  let server: AssetServer;
  let service: CardServiceStub;
  let chromium: BrowserSession;

  beforeAll(async () => {
    server = await startAssetServer();
    service = await startCardServiceStub();
    chromium = await launchChromium([service.resolverRule]);
  });
  afterAll(async () => {
    await chromium?.close();
    await service?.stop();
    server?.stop();
  });

  it('installs from the card service, survives a reload, and keeps the catalog through failed installs', async () => {
    // The stub's certificate is its own; the browser is told to accept it for this test only.
    const context = await chromium.browser.newContext({
      ignoreHTTPSErrors: true,
      viewport: { width: 1600, height: 1000 },
    });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const driver: JourneyPage = {
      open: async () => void (await page.goto(server.url)),
      reload: async () => void (await page.reload()),
      click: (selector) => page.locator(selector).first().click(),
      // Read without waiting: the journey polls, and an element may go away between two calls.
      text: (selector) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector),
      attribute: (selector, name) =>
        page.evaluate(([s, n]) => document.querySelector(s)?.getAttribute(n) ?? null, [selector, name] as const),
      script: (body) => page.evaluate(`(async () => { ${body} })()`),
    };
    await catalogInstallJourney(driver, service);
    await context.close();
    if (errors.length) throw new Error(errors.join('\n'));
  });

  it('offers the library in a dialog that axe finds no serious fault in', async () => {
    const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.locator('.card-download__panel').waitFor();
    expect(await seriousViolations(page)).toEqual([]);
    await context.close();
  });
});
