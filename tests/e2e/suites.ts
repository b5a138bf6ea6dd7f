// The set-up that the browser suites share: one Chromium and one server for the suite, a fresh
// context and page for every test, and a page error fails the test it happens in; or one real
// window for the suite, with a session open on it.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, expect } from 'vitest';
import { startCardServiceStub, type CardServiceStub } from './cardServiceStub';
import { startConnectProxy, type ConnectProxy } from './connectProxy';
import { playwrightDriver, type JourneyDriver } from './journeys';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { WINDOW_SIZES } from './screens';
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

export interface CardServiceApp {
  server: AssetServer;
  service: CardServiceStub;
  chromium: BrowserSession;
}

/**
 * Registers the hooks of a suite on the local-play build with the card-service stub standing in
 * for the service, under its own host name. Read the fields inside hooks and tests.
 */
export function useCardServiceApp(): CardServiceApp {
  const app = {} as CardServiceApp;
  beforeAll(async () => {
    app.server = await startAssetServer();
    app.service = await startCardServiceStub();
    app.chromium = await launchChromium([app.service.resolverRule]);
  });
  afterAll(async () => {
    await app.chromium?.close();
    await app.service?.stop();
    app.server?.stop();
  });
  return app;
}

export interface WindowSuite {
  realWindow: RealWindow;
  /** The session opened at the start; a test that closes it sets the one it opens in its place. */
  session: WindowSession;
}

/**
 * Registers the hooks of a suite in the real window: the executable is started once for the
 * suite, with a session open on it, and stopped after. Read the fields inside hooks and tests.
 */
export function useRealWindow(): WindowSuite {
  const suite = {} as WindowSuite;
  beforeAll(async () => {
    suite.realWindow = await startRealWindow();
    suite.session = await suite.realWindow.open();
  });
  afterAll(async () => {
    await suite.realWindow?.stop();
  });
  return suite;
}

const shots = process.env.QM_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../web/test-results');

/**
 * Photographs the window at its two sizes, the smaller last, as `${name}-WxH.png` under
 * QM_SCREENSHOTS (or web/test-results); the page must have taken each size before its picture.
 */
export async function photographWindow(session: WindowSession, name: string): Promise<void> {
  mkdirSync(shots, { recursive: true });
  for (const size of [...WINDOW_SIZES].reverse()) {
    await session.driver.manage().window().setRect(size);
    const viewport = await session.page.evaluate(
      (wanted) =>
        new Promise<number[]>((resolve) => {
          const started = Date.now();
          const check = () => {
            if ((innerWidth === wanted.width && innerHeight === wanted.height) || Date.now() - started > 5_000) {
              requestAnimationFrame(() => requestAnimationFrame(() => resolve([innerWidth, innerHeight])));
            } else setTimeout(check, 50);
          };
          check();
        }),
      size,
    );
    expect(viewport).toEqual([size.width, size.height]);
    writeFileSync(path.join(shots, `${name}-${size.width}x${size.height}.png`), await session.page.screenshot());
  }
}

export interface CardServiceWindow {
  service: CardServiceStub;
  proxy: ConnectProxy;
  realWindow: RealWindow;
}

/**
 * Registers the hooks of a suite in the real window with the card-service stub behind it. The
 * executable keeps its compiled-in card service addresses: the test build sends its HTTPS through a
 * loopback CONNECT proxy to the stub (QM_TEST_HTTPS_PROXY, automation sessions only). No session is
 * opened: each test opens its own. Read the fields inside hooks and tests.
 */
export function useCardServiceWindow(): CardServiceWindow {
  const suite = {} as CardServiceWindow;
  beforeAll(async () => {
    suite.service = await startCardServiceStub();
    suite.proxy = await startConnectProxy(suite.service.port);
    suite.realWindow = await startRealWindow({ env: { QM_TEST_HTTPS_PROXY: `http://127.0.0.1:${suite.proxy.port}` } });
  });
  afterAll(async () => {
    await suite.realWindow?.stop();
    await suite.proxy?.stop();
    await suite.service?.stop();
  });
  return suite;
}
