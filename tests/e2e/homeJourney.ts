// Steps shared by the home, friends, league and profile browser tests.
import type { Page } from 'playwright-core';
import { dismissCatalogOffer, waitForShell, type Account, type JourneyDriver } from './journeys';

export { dismissCatalogOffer };

export const bob: Account = {
  email: 'bob@example.com',
  username: 'bob',
  displayName: 'Bob Marsh',
  password: 'password2',
};

/** Opens a page from the sidebar and waits for its title in the top bar. */
export async function openPage(page: Page, entry: string, title = entry): Promise<void> {
  await page
    .getByRole('navigation', { name: 'Quillmere navigation' })
    .getByRole('button', { name: entry, exact: true })
    .click();
  await page.locator('.morvane-shell__title', { hasText: title }).waitFor();
}

/** Reloads, closes the catalog offer and waits for the shell. */
export async function reloadShell(page: Page, driver: JourneyDriver): Promise<void> {
  await page.reload();
  await dismissCatalogOffer(page);
  await waitForShell(driver);
}

/** The visible text of a section, by its label. */
export const sectionText = (page: Page, label: string) =>
  page.getByRole('region', { name: label, exact: true }).innerText();
