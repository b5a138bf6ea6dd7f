// One way for a page journey to drive the application, with two back-ends: Chromium through
// playwright-core against the asset server, and the real window through WebKitWebDriver. A journey
// written against PageDriver runs in both.
import type { Page } from 'playwright-core';
import { By, until, type WebDriver } from 'selenium-webdriver';

export type PageHost = 'chromium' | 'window';

export interface PageDriver {
  /** Where the journey runs: the window has the desktop shell (its bridge), Chromium does not. */
  readonly host: PageHost;
  /** The application's origin: "quillmere://localhost" in the window, the asset server in Chromium. */
  readonly origin: string;
  /** Opens a path of the application ("/", "/lobby/x") and waits until the page has loaded. */
  goto(path: string): Promise<void>;
  url(): Promise<string>;
  title(): Promise<string>;
  /** Waits until an element matches the CSS selector. */
  waitFor(selector: string): Promise<void>;
  /** Clicks the element with real pointer input. */
  click(selector: string): Promise<void>;
  /** Focuses the element and types the text key by key. */
  type(selector: string, text: string): Promise<void>;
  /** The element's rendered text. */
  text(selector: string): Promise<string>;
  /**
   * Runs fn in the page with arg and resolves with its (awaited) result. fn is sent as source text:
   * it may use only its argument and the page's globals, and both arg and the result must be JSON.
   */
  evaluate<A, R>(fn: (arg: A) => R | Promise<R>, arg: A): Promise<R>;
  /** A PNG image of the viewport. */
  screenshot(): Promise<Buffer>;
}

const waitLimitMs = 15_000;

/** Chromium: a page of a playwright browser, with the application served at origin. */
export function chromiumPage(page: Page, origin: string): PageDriver {
  return {
    host: 'chromium',
    origin,
    goto: async (path) => {
      await page.goto(new URL(path, origin).href);
    },
    url: async () => page.url(),
    title: () => page.title(),
    waitFor: async (selector) => {
      await page.locator(selector).first().waitFor({ timeout: waitLimitMs });
    },
    click: (selector) => page.locator(selector).click({ timeout: waitLimitMs }),
    type: (selector, text) => page.locator(selector).pressSequentially(text, { timeout: waitLimitMs }),
    text: (selector) => page.locator(selector).innerText({ timeout: waitLimitMs }),
    // Arguments are plain JSON here, which playwright passes through unchanged ("unboxed").
    evaluate: <A, R>(fn: (arg: A) => R | Promise<R>, arg: A) => page.evaluate<R, A>(fn as never, arg),
    screenshot: () => page.screenshot({ type: 'png' }),
  };
}

/** The real window: the session's only browsing context, the window "main" of the executable. */
export function windowPage(driver: WebDriver, origin = 'quillmere://localhost'): PageDriver {
  const element = async (selector: string) =>
    driver.wait(until.elementLocated(By.css(selector)), waitLimitMs, `no element matches ${selector}`);
  return {
    host: 'window',
    origin,
    goto: (path) => driver.get(new URL(path, `${origin}/`).href),
    url: () => driver.getCurrentUrl(),
    title: () => driver.getTitle(),
    waitFor: async (selector) => {
      await element(selector);
    },
    click: async (selector) => (await element(selector)).click(),
    type: async (selector, text) => (await element(selector)).sendKeys(text),
    text: async (selector) => (await element(selector)).getText(),
    evaluate: async <A, R>(fn: (arg: A) => R | Promise<R>, arg: A) => {
      // The asynchronous form, so a promise is awaited the same way on every WebKit version; a
      // rejection comes back as a value and is thrown here with the page's message.
      const outcome = (await driver.executeAsyncScript(
        `const [arg, done] = arguments;
         Promise.resolve().then(() => (${fn.toString()})(arg)).then(
           (value) => done({ value: value === undefined ? null : value }),
           (error) => done({ error: error instanceof Error ? error.message : String(error) }));`,
        arg,
      )) as { value?: R; error?: string };
      if (outcome.error !== undefined) throw new Error(outcome.error);
      return outcome.value as R;
    },
    screenshot: async () => Buffer.from(await driver.takeScreenshot(), 'base64'),
  };
}
