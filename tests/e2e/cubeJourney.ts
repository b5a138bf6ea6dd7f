// Steps over the Vintage Cube page in Chromium: picking through the packs and building a deck.
import type { Page } from 'playwright-core';

/** The drafting header, "Pack n / 3 Pick m / 15". */
export const draftHeading = (page: Page) => page.locator('#cube-drafting-title').textContent();

/** Picks the first card of the pack shown and waits until the next pack or phase is on screen. */
export async function pickFirstCard(page: Page): Promise<void> {
  const before = await draftHeading(page);
  await page.locator('.cube-grid--pack .cube-tile').first().click();
  await page.waitForFunction((shown) => {
    const heading = document.querySelector('#cube-drafting-title');
    return !heading || heading.textContent !== shown;
  }, before);
}

/** Picks until the draft has moved to deck building. */
export async function pickUntilBuilding(page: Page): Promise<number> {
  let picks = 0;
  while ((await page.locator('#cube-builder-title').count()) === 0) {
    await pickFirstCard(page);
    picks += 1;
    if (picks > 45) throw new Error('the draft never reached deck building');
  }
  return picks;
}

/** Opens the Vintage Cube page from the shell's navigation. */
export const openCubePage = (page: Page) => page.getByRole('button', { name: 'Vintage Cube', exact: true }).click();
