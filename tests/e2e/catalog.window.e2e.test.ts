// The card-library install journey in the real window. The executable keeps its compiled-in card
// service addresses: the test build sends its HTTPS through a loopback CONNECT proxy to the stub
// (QM_TEST_HTTPS_PROXY, automation sessions only), and the session's standard acceptInsecureCerts
// capability accepts the stub's own certificate for that session only.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { CARD_SERVICE_HOST } from './cardServiceStub';
import { catalogInstallJourney, catalogStallJourney, type JourneyPage } from './catalogJourney';
import type { WindowSession } from './realWindow';
import { WINDOW_SIZES } from './screens';
import { useCardServiceWindow } from './suites';

const waitLimitMs = 15_000;
const shots = process.env.QM_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../web/test-results');

describe('the card library in the real window', () => {
  const suite = useCardServiceWindow();

  /** The journeys' page over WebDriver sessions of the executable; a reload restarts it on the same profile. */
  const windowJourney = () => {
    const capabilities = { acceptInsecureCerts: true };
    let session: WindowSession | undefined;
    const driver = (): WebDriver => {
      if (!session) throw new Error('no window is open');
      return session.driver;
    };
    const start = async () => {
      session = await suite.realWindow.open(capabilities);
      await session.page.goto('/');
    };
    const page: JourneyPage = {
      open: start,
      // A restart of the executable on the same profile folder, in a new session.
      reload: async () => {
        await session?.close();
        session = undefined;
        await start();
      },
      click: async (selector) => {
        const element = await driver().wait(
          until.elementLocated(By.css(selector)),
          waitLimitMs,
          `no element matches ${selector}`,
        );
        await driver().wait(until.elementIsVisible(element), waitLimitMs);
        await element.click();
      },
      // Read without waiting: the journey polls, and an element may go away between two calls.
      text: (selector) =>
        driver().executeScript<string | null>(
          'const found = document.querySelector(arguments[0]); return found ? found.textContent : null;',
          selector,
        ),
      attribute: (selector, name) =>
        driver().executeScript<string | null>(
          'const found = document.querySelector(arguments[0]); return found ? found.getAttribute(arguments[1]) : null;',
          selector,
          name,
        ),
      script: async <T>(body: string) => {
        const outcome = (await driver().executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           (async () => { ${body} })().then(
             (value) => done({ value: value === undefined ? null : value }),
             (error) => done({ error: error instanceof Error ? error.message : String(error) }));`,
        )) as { value?: T; error?: string };
        if (outcome.error !== undefined) throw new Error(outcome.error);
        return outcome.value as T;
      },
    };
    const photograph = async (name: string) => {
      mkdirSync(shots, { recursive: true });
      for (const size of [...WINDOW_SIZES].reverse()) {
        await driver().manage().window().setRect(size);
        await driver().wait(
          async () =>
            driver().executeScript<boolean>(
              'return innerWidth === arguments[0] && innerHeight === arguments[1];',
              size.width,
              size.height,
            ),
          5_000,
          `the window did not take ${size.width}x${size.height}`,
        );
        await driver().executeAsyncScript(
          'const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(done));',
        );
        writeFileSync(path.join(shots, `${name}-${size.width}x${size.height}.png`), await session!.page.screenshot());
      }
    };
    return { page: { ...page, photograph }, close: () => session?.close() };
  };

  // First, on the fresh profile: the dialog is offered at start only while nothing is installed.
  it('fails offline and after a stalled download with the status and bar in step, and closes while downloading', async () => {
    const { page, close } = windowJourney();
    try {
      await catalogStallJourney(page, suite.service);
    } finally {
      await close();
    }
  }, 180_000);

  it('installs from the card service, counts as installed after a restart, and keeps the catalog through failed installs', async () => {
    const { page, close } = windowJourney();
    try {
      await catalogInstallJourney(page, suite.service);
    } finally {
      await close();
    }
    // Every request reached the stub through the proxy, under the service's own host name.
    expect(suite.proxy.targets.length).toBeGreaterThan(0);
    expect(new Set(suite.proxy.targets)).toEqual(new Set([`${CARD_SERVICE_HOST}:443`]));
  }, 180_000);
});
