import { describe, expect, it } from 'vitest';
import { seriousViolations } from './accessibility';
import {
  ALERT,
  BAR,
  BUSY_TEXT,
  CATALOG_STATE,
  DIALOG,
  PRIMARY,
  STATUS,
  catalogFile,
  catalogInstallJourney,
  catalogReloadJourney,
  catalogStallJourney,
  waitFor,
  type JourneyPage,
} from './catalogJourney';
import { DEFINE_FAULT_HOOK } from './screenFaultJourney';
import { ann, playwrightDriver, register } from './journeys';
import { EXPORTED_LIST, importDeck } from './lobbyJourneys';
import { screenshotAtBothSizes, WINDOW_SIZES } from './screens';
import { useCardServiceApp } from './suites';
import type { Page } from 'playwright-core';

describe('the card library in Chromium', () => {
  const app = useCardServiceApp();

  const journeyPage = (page: Page): JourneyPage => ({
    open: async () => void (await page.goto(app.server.url)),
    reload: async () => void (await page.reload()),
    click: (selector) => page.locator(selector).first().click(),
    // Read without waiting: the journey polls, and an element may go away between two calls.
    text: (selector) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector),
    attribute: (selector, name) =>
      page.evaluate(([s, n]) => document.querySelector(s)?.getAttribute(n) ?? null, [selector, name] as const),
    script: (body) => page.evaluate(`(async () => { ${body} })()`),
  });
  /** A profile of its own (a browser context) and its pages; the page errors fail the test. */
  const profile = async (withFaultHook = false) => {
    // The stub's certificate is its own; the browser is told to accept it for this test only.
    const context = await app.chromium.browser.newContext({
      ignoreHTTPSErrors: true,
      viewport: { width: 1600, height: 1000 },
    });
    if (withFaultHook) await context.addInitScript(DEFINE_FAULT_HOOK);
    const errors: string[] = [];
    return {
      page: async () => {
        const page = await context.newPage();
        page.on('pageerror', (error) => errors.push(error.message));
        return page;
      },
      close: async () => {
        await context.close();
        if (errors.length) throw new Error(errors.join('\n'));
      },
    };
  };

  it('installs from the card service, survives a reload, and keeps the catalog through failed installs', async () => {
    const browser = await profile();
    await catalogInstallJourney(journeyPage(await browser.page()), app.service);
    await browser.close();
  });

  it('lets one of two pages of a profile install; the other says another install runs', async () => {
    const { bytes, records } = catalogFile();
    app.service.serveFile(bytes, true);
    const browser = await profile();
    const [first, second] = [journeyPage(await browser.page()), journeyPage(await browser.page())];
    for (const page of [first, second]) {
      await page.open();
      await waitFor(
        'the install dialog',
        () => page.text(PRIMARY),
        (text) => text === 'Download card library',
      );
    }
    await first.click(PRIMARY);
    await waitFor(
      'download progress',
      () => first.attribute(BAR, 'aria-valuenow'),
      (v) => Number(v) > 5,
    );
    await second.click(PRIMARY);
    await waitFor(
      'the refusal',
      () => second.text(ALERT),
      (text) => text !== null,
    );
    expect(await second.text(ALERT)).toBe(BUSY_TEXT);
    // The refusal stands alone: no ready text above it.
    expect(await second.text(STATUS)).toBe('');
    app.service.release();
    await waitFor(
      'the first install to complete',
      () => first.text(DIALOG),
      (text) => text === null,
    );
    expect(await second.text(ALERT)).toBe(BUSY_TEXT);
    expect(await second.script(CATALOG_STATE)).toEqual({ markerCount: records, count: records, stores: ['cards'] });
    await browser.close();
  });

  it('offers the install again after "Reload screen" during an install, and installs once', async () => {
    const browser = await profile(true);
    await catalogReloadJourney(journeyPage(await browser.page()), app.service);
    await browser.close();
  });

  it('gives up on a stalled download with its text, and can be closed while downloading', async () => {
    const browser = await profile();
    await catalogStallJourney(journeyPage(await browser.page()), app.service);
    await browser.close();
  }, 90_000);

  /**
   * The contrast of a close button's icon with its dialog's panel. Axe reads text only, and the icon
   * is the button's whole face: it needs the 3:1 of a control.
   */
  const closeContrast = (page: Page, close: string, panel: string) =>
    page.evaluate(
      ([closeSelector, panelSelector]) => {
        const rgb = (colour: string) =>
          colour
            .match(/[\d.]+/g)!
            .slice(0, 3)
            .map(Number);
        const luminance = (colour: string) => {
          const [r, g, b] = rgb(colour).map((v) => {
            const c = v / 255;
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
          });
          return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        const icon = luminance(getComputedStyle(document.querySelector(`${closeSelector} svg`)!).color);
        const ground = luminance(getComputedStyle(document.querySelector(panelSelector)!).backgroundColor);
        return (Math.max(icon, ground) + 0.05) / (Math.min(icon, ground) + 0.05);
      },
      [close, panel] as const,
    );

  /** Each theme as the shell switches it, at both window sizes: pictures, axe's serious faults, the close button. */
  const inEachTheme = async (page: Page, name: string, close: string, panel: string) => {
    const problems: string[] = [];
    for (const theme of ['dark', 'light'] as const) {
      await page.evaluate((t) => (document.documentElement.dataset.theme = t), theme);
      problems.push(...(await screenshotAtBothSizes(page, `${name}-${theme}`)));
      problems.push(...(await seriousViolations(page)).map((fault) => `${theme}: ${fault}`));
      const contrast = await closeContrast(page, close, panel);
      if (contrast < 3) problems.push(`${theme}: the close button's icon has a contrast of ${contrast.toFixed(2)}`);
    }
    return problems;
  };

  it('draws the install dialog and the artwork picker in the theme, readable, and closes both with Escape', async () => {
    const context = await app.chromium.browser.newContext({ ignoreHTTPSErrors: true, viewport: WINDOW_SIZES[0] });
    const page = await context.newPage();
    await page.goto(app.server.url);
    await page.locator('.card-download__panel').waitFor();
    expect(await inEachTheme(page, 'catalog-dialog', '.card-download__close', '.card-download__panel')).toEqual([]);
    await page.keyboard.press('Escape');
    await page.locator('.card-download').waitFor({ state: 'detached' });

    await register(playwrightDriver(page), ann);
    await importDeck(page, 'Atraxa Superfriends', "Atraxa, Praetors' Voice", EXPORTED_LIST);
    await page.locator('.deck-card__art').click();
    await page.getByText('5 printings').waitFor();
    expect(await inEachTheme(page, 'artwork-picker', '.artwork-picker__close', '.artwork-picker__panel')).toEqual([]);
    await page.keyboard.press('Escape');
    await page.locator('.artwork-picker').waitFor({ state: 'detached' });
    await context.close();
  });
});
