import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

describe('the embedded application in Chromium', () => {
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

  it('loads the page from the asset server and renders the application', async () => {
    const page = await chromium.browser.newPage({ viewport: { width: 1600, height: 1000 } });
    const failures: string[] = [];
    page.on('pageerror', (error) => failures.push(error.message));
    page.on('requestfailed', (request) => failures.push(`${request.url()} failed`));

    const response = await page.goto(server.url);
    expect(response?.status()).toBe(200);
    expect(response?.headers()['content-type']).toBe('text/html');
    expect(response?.headers()['content-security-policy']).toBeUndefined();
    await expect(page.title()).resolves.toBe('Quillmere');
    await page.locator('.quil-auth').waitFor();
    expect(failures).toEqual([]);
  });

  it('serves every path that names no file with the entry page', async () => {
    const page = await chromium.browser.newPage();
    const response = await page.goto(`${server.url}lobby/some-id`);
    expect(response?.headers()['content-type']).toBe('text/html');
    await expect(page.title()).resolves.toBe('Quillmere');
  });

  it('serves the images with sniffed content types', async () => {
    const page = await chromium.browser.newPage();
    for (const [file, type] of [
      ['magic-card-back.png', 'image/png'],
      ['morvane-table.webp', 'image/webp'],
      ['quillmere%2Dlogo.svg', 'image/svg+xml'],
    ]) {
      const response = await page.goto(`${server.url}${file}`);
      expect(response?.headers()['content-type'], file).toBe(type);
    }
  });
});
