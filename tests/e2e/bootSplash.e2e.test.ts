// The boot splash in Chromium: with the script module held back, the page shows the splash whole
// (its picture, brand, heading, status line and track) at both window sizes, and the application
// replaces it once the script runs. QM_SHOTS=<folder> keeps a picture of each.
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, startAssetServer, type AssetServer, type BrowserSession } from './support';

const shots = process.env.QM_SHOTS;

describe('the boot splash in Chromium', () => {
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

  it.each([
    [1280, 800],
    [1600, 1000],
  ])('shows the splash whole at %i x %i until the script renders', async (width, height) => {
    const page = await chromium.browser.newPage({ viewport: { width, height } });
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/assets/*.js', async (route) => {
      await held;
      await route.continue();
    });
    const picture = page.waitForResponse((response) => response.url().endsWith('/morvane-table.webp'));
    // Not to the page's load: a module script holds that back, and the script is being held.
    await page.goto(server.url, { waitUntil: 'commit' });

    const splash = page.getByRole('main', { name: 'Quillmere startup' });
    await splash.waitFor();
    expect((await picture).status()).toBe(200);
    await page.waitForFunction(() => {
      const logo = document.querySelector<HTMLImageElement>('.quil-boot__brand img');
      return logo?.complete && logo.naturalWidth > 0;
    });
    const drawn = await page.evaluate(() => {
      const box = (selector: string) => document.querySelector(selector)!.getBoundingClientRect();
      const style = (selector: string) => getComputedStyle(document.querySelector(selector)!);
      return {
        splash: [box('.quil-boot').width, box('.quil-boot').height],
        background: style('.quil-boot').backgroundImage,
        logo: [box('.quil-boot__brand img').width, box('.quil-boot__brand img').height],
        brand: [document.querySelector('.quil-boot__brand')!.textContent, style('.quil-boot__brand').color],
        heading: document.querySelector('h1')!.textContent,
        status: document.querySelector('.quil-boot__status')!.textContent,
        track: box('.quil-boot__track').width,
      };
    });
    expect(drawn).toEqual({
      splash: [width, height],
      background: expect.stringMatching(/linear-gradient.*url\("[^"]*\/morvane-table\.webp"\)/),
      logo: [52, 52],
      brand: ['The Morvane Table', 'rgb(229, 199, 133)'],
      heading: 'Quillmere',
      status: 'Opening Quillmere…',
      track: 236,
    });
    if (shots) await page.screenshot({ path: path.join(shots, `splash-chromium-${width}x${height}.png`) });

    release();
    await page.locator('.quil-auth').waitFor();
    expect(await page.locator('.quil-boot').count()).toBe(0);
    await page.close();
  });
});
