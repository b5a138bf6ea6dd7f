// The sign-in journeys' driver for the real window: fields by their label and buttons by their
// name, found with XPath through WebKitWebDriver, as playwrightDriver finds them in Chromium.
import { By, Key, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import type { JourneyDriver } from './journeys';

const waitLimitMs = 15_000;

/** An XPath string literal for any text: quotes of both kinds are joined with concat(). */
export function literal(text: string): string {
  if (!text.includes("'")) return `'${text}'`;
  if (!text.includes('"')) return `"${text}"`;
  return `concat(${text
    .split("'")
    .map((part) => `'${part}'`)
    .join(`, "'", `)})`;
}

const fieldPath = (label: string) =>
  `//label[normalize-space(span)=${literal(label)}]//input | //input[@aria-label=${literal(label)}]`;
const buttonPath = (name: string) => `//button[normalize-space(.)=${literal(name)} or @aria-label=${literal(name)}]`;

/** Closes the card-library offer of a first start, as dismissCatalogOffer does in Chromium. */
export async function dismissCatalogOfferInWindow(driver: WebDriver): Promise<void> {
  const close = await driver.wait(until.elementLocated(By.css('.card-download__close')), waitLimitMs);
  await driver.wait(until.elementIsVisible(close), waitLimitMs);
  await close.click();
  await driver.wait(until.stalenessOf(close), waitLimitMs);
}

export function windowJourneyDriver(driver: WebDriver): JourneyDriver {
  const shown = async (locator: By): Promise<WebElement> => {
    const element = await driver.wait(until.elementLocated(locator), waitLimitMs, `nothing matches ${locator}`);
    await driver.wait(until.elementIsVisible(element), waitLimitMs);
    return element;
  };
  return {
    reload: async () => {
      await driver.navigate().refresh();
      await dismissCatalogOfferInWindow(driver);
    },
    fill: async (label, value) => {
      const input = await shown(By.xpath(fieldPath(label)));
      // Erase what is there key by key, then type: a controlled field sees every key as the user's.
      const current = await input.getAttribute('value');
      await input.sendKeys(...Array.from(current ?? '', () => Key.BACK_SPACE), value);
    },
    click: async (name) => (await shown(By.xpath(buttonPath(name)))).click(),
    submit: async () => (await shown(By.css('form button[type="submit"]'))).click(),
    waitForText: async (text) => {
      await shown(By.xpath(`//*[normalize-space(text())=${literal(text)}]`));
    },
    waitFor: async (selector) => {
      await shown(By.css(selector));
    },
    textOf: async (selector) => {
      const found = await driver.findElements(By.css(selector));
      return found.length === 0 ? null : driver.executeScript<string>('return arguments[0].textContent;', found[0]);
    },
    valueOf: async (label) => (await shown(By.xpath(fieldPath(label)))).getAttribute('value'),
    theme: () => driver.executeScript<string | null>("return document.documentElement.getAttribute('data-theme');"),
  };
}
