// Screenshots of a screen at the window's two sizes, and a check that nothing spills out of it.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';

export const WINDOW_SIZES = [
  { width: 1600, height: 1000 },
  { width: 1280, height: 800 },
] as const;

const folder = path.resolve(import.meta.dirname, '../../web/test-results');

/**
 * Elements whose box leaves the window sideways or whose text is wider than its box: the signs of
 * overflow at this size. Each is named by its class.
 */
export function horizontalOverflow(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const found: string[] = [];
    if (document.documentElement.scrollWidth > width)
      found.push(`page scrolls sideways (${document.documentElement.scrollWidth} > ${width})`);
    for (const element of document.querySelectorAll<HTMLElement>('body *')) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 || getComputedStyle(element).display === 'none') continue;
      const clipped = getComputedStyle(element).textOverflow === 'ellipsis';
      if (box.right > width + 1) found.push(`${element.className || element.tagName} ends at ${Math.round(box.right)}`);
      else if (
        !clipped &&
        element.scrollWidth > element.clientWidth + 1 &&
        getComputedStyle(element).overflowX === 'visible' &&
        element.children.length === 0
      )
        found.push(`${element.className || element.tagName} text wider than its box`);
    }
    return found;
  });
}

/** Where a screenshot of that name is kept, beside those of screenshotAtBothSizes. */
export function screenshotPath(name: string): string {
  mkdirSync(folder, { recursive: true });
  return path.join(folder, `${name}.png`);
}

/** Saves a full-page screenshot of the current screen at each window size under web/test-results. */
export async function screenshotAtBothSizes(page: Page, name: string): Promise<string[]> {
  mkdirSync(folder, { recursive: true });
  const problems: string[] = [];
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await page.evaluate(() => new Promise(requestAnimationFrame));
    await page.screenshot({ path: path.join(folder, `${name}-${size.width}x${size.height}.png`), fullPage: true });
    problems.push(...(await horizontalOverflow(page)).map((p) => `${size.width}x${size.height}: ${p}`));
  }
  return problems;
}

/** Pictures on screen that failed to load and would be drawn as a broken-image box, by address. */
export function brokenImages(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.images]
      .filter(
        (img) =>
          img.complete &&
          img.naturalWidth === 0 &&
          img.checkVisibility({ opacityProperty: true, visibilityProperty: true }),
      )
      .map((img) => img.currentSrc || img.src || img.outerHTML),
  );
}

/** Waits until every mana pool entry shows its lettered badge (the symbol images cannot load) and returns the badges' names. */
export async function manaBadgeNames(page: Page, entries: string): Promise<string[]> {
  const count = await page.locator(entries).count();
  await page.waitForFunction(
    ([selector, n]) => document.querySelectorAll(`${selector} .mana-symbol--badge`).length === n,
    [entries, count] as const,
  );
  return page
    .locator(`${entries} .mana-symbol--badge`)
    .evaluateAll((badges) =>
      badges.map(
        (b) =>
          `${b.textContent} ${b.getAttribute('aria-label') ?? b.parentElement?.closest('[aria-label]')?.getAttribute('aria-label')}`,
      ),
    );
}

/**
 * The controls (buttons, fields, links) on screen whose box meets the box of the first element that
 * matches `selector`, each named by its label or text. The element's own descendants do not count.
 */
export function controlsCovered(page: Page, selector: string): Promise<string[]> {
  return page.evaluate((sel) => {
    const notice = document.querySelector(sel);
    if (!notice) throw new Error(`${sel} is not on screen`);
    const box = notice.getBoundingClientRect();
    const controls = document.querySelectorAll<HTMLElement>(
      'button, input, select, textarea, a[href], [role="button"], summary',
    );
    const hits: string[] = [];
    for (const control of controls) {
      if (notice.contains(control) || !control.checkVisibility({ visibilityProperty: true })) continue;
      const r = control.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      if (r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom) {
        hits.push(control.getAttribute('aria-label') || control.textContent?.trim() || control.tagName);
      }
    }
    return hits;
  }, selector);
}
