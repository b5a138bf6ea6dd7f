// The sign-in journeys as steps over a small driver, so that the same steps can run in Chromium
// (playwright) and in the real window (WebDriver) once a driver exists there.
import type { Page } from 'playwright-core';

/** What a journey needs from a browser: fields and buttons by their visible names. */
export interface JourneyDriver {
  reload(): Promise<void>;
  fill(label: string, value: string): Promise<void>;
  click(name: string): Promise<void>;
  /** Presses the submit button of the form on screen. */
  submit(): Promise<void>;
  /** Waits until the text is shown somewhere on the page. */
  waitForText(text: string): Promise<void>;
  /** Waits until an element that matches the CSS selector is shown. */
  waitFor(selector: string): Promise<void>;
  /** The text of the first element that matches the CSS selector, or null when there is none. */
  textOf(selector: string): Promise<string | null>;
  /** The value of the input labelled so. */
  valueOf(label: string): Promise<string>;
  /** The root element's `data-theme`. */
  theme(): Promise<string | null>;
}

/**
 * Closes the card-library offer that a start without an installed catalog shows over every screen;
 * these journeys are about the screens beneath it.
 */
export async function dismissCatalogOffer(page: Page): Promise<void> {
  const close = page.locator('.card-download__close');
  await close.click();
  await close.waitFor({ state: 'detached' });
}

export function playwrightDriver(page: Page): JourneyDriver {
  return {
    reload: async () => {
      await page.reload();
      await dismissCatalogOffer(page);
    },
    fill: (label, value) => page.getByLabel(label, { exact: true }).fill(value),
    click: (name) => page.getByRole('button', { name, exact: true }).click(),
    submit: () => page.locator('form button[type="submit"]').click(),
    waitForText: (text) => page.getByText(text, { exact: true }).first().waitFor(),
    waitFor: (selector) => page.locator(selector).first().waitFor(),
    textOf: async (selector) => {
      const found = page.locator(selector).first();
      return (await found.count()) === 0 ? null : found.textContent();
    },
    valueOf: (label) => page.getByLabel(label, { exact: true }).inputValue(),
    theme: () => page.evaluate(() => document.documentElement.getAttribute('data-theme')),
  };
}

export interface Account {
  email: string;
  username: string;
  displayName: string;
  password: string;
}

export const ann: Account = {
  email: 'ann@example.com',
  username: 'ann',
  displayName: 'Ann Lee',
  password: 'password1',
};

/** From the sign-in screen: registers the account and waits for the shell. */
export async function register(driver: JourneyDriver, account: Account): Promise<void> {
  await driver.click('Register');
  await driver.fill('Email', account.email);
  await driver.fill('Username', account.username);
  await driver.fill('Display name', account.displayName);
  await driver.fill('Password', account.password);
  await driver.submit();
  await waitForShell(driver);
}

/** From the sign-in screen: fills in the login form and submits it. */
export async function submitLogin(driver: JourneyDriver, identity: string, password: string): Promise<void> {
  await driver.fill('Email or username', identity);
  await driver.fill('Password', password);
  await driver.submit();
}

/** Signs in and waits for the shell. */
export async function signIn(driver: JourneyDriver, identity: string, password: string): Promise<void> {
  await submitLogin(driver, identity, password);
  await waitForShell(driver);
}

/** From the shell: the profile page's "Logout", then the sign-in screen. */
export async function signOut(driver: JourneyDriver): Promise<void> {
  await driver.click('Open your profile');
  await driver.click('Logout');
  await waitForSignIn(driver);
}

export const waitForShell = (driver: JourneyDriver) => driver.waitFor('nav[aria-label="Quillmere navigation"]');

export const waitForSignIn = (driver: JourneyDriver) => driver.waitFor('.quil-auth');

/** The shell's account line, "@user · Level n". */
export const accountLine = (driver: JourneyDriver) => driver.textOf('.morvane-shell__account-line');
