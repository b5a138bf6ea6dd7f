// A network that answers in the services' place (a portal's sign-in page with a 200) in a build
// with an online-services address: the pages say what could not be read, and the next real answer
// is taken as usual.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import { seriousViolations } from './accessibility';
import { dismissCatalogOffer, openPage } from './homeJourney';
import { ann, playwrightDriver, register, waitForSignIn } from './journeys';
import { button, nav } from './lobbyJourneys';
import { buildOnlineApp, serveOnlineApp, type OnlineServer } from './onlineBuild';
import { launchChromium, type BrowserSession } from './support';

const PORTAL_PAGE = {
  status: 200,
  contentType: 'text/html',
  body: '<!doctype html><html><body><h1>Welcome to Station Wi-Fi</h1><form>Accept the terms</form></body></html>',
};
// Every request to the path gets the portal's page while it is routed (the page may ask twice).
const HEALTH = /\/api\/health$/;

describe('answers that are a portal page', () => {
  let build: ReturnType<typeof buildOnlineApp>;
  let services: FakeServices;
  let server: OnlineServer;
  let chromium: BrowserSession;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    build = buildOnlineApp('/api');
    chromium = await launchChromium();
    services = await startFakeServices();
    server = await serveOnlineApp(build.dir, services.base);
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    page = await context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(server.url);
    await dismissCatalogOffer(page);
    await waitForSignIn(playwrightDriver(page));
    await register(playwrightDriver(page), ann);
  });
  afterAll(async () => {
    await context?.close();
    await server?.stop();
    await services?.close();
    await chromium?.close();
    build?.remove();
  });
  afterEach(() => expect(errors).toEqual([]));

  it('the create page says it could not check for Forge, and the lobby is made for the tabletop', async () => {
    await page.route(HEALTH, (route) => route.fulfill(PORTAL_PAGE));
    await nav(page, 'Lobbies');
    await button(page, 'Create Lobby').click();
    await page
      .getByRole('alert')
      .getByText('Could not check whether the server runs Forge, so this lobby will use the manual tabletop.')
      .waitFor();
    expect(await page.getByLabel('Rules engine').count()).toBe(0);
    expect(await seriousViolations(page)).toEqual([]);
    await page.locator('form button[type="submit"]', { hasText: 'Create Lobby' }).click();
    await page.getByRole('heading', { name: 'Commander Night', level: 1 }).waitFor();
    await page.getByText('Tabletop · Unranked').waitFor();
    await button(page, 'Leave Lobby').click();
    await page.unroute(HEALTH);

    // Asked again on the next visit, a real answer offers the choice with no word of failure.
    await nav(page, 'Lobbies');
    await button(page, 'Create Lobby').click();
    await page.getByLabel('Rules engine').waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
  });

  it('the two-factor set-up says the key could not be read, and the next set-up shows it', async () => {
    await openPage(page, 'Profile & Settings');
    const row = page.locator('.security-row', { hasText: 'Two-factor authentication' });
    await row.locator('summary').click();
    await row.getByLabel('Current password').fill(ann.password);
    await page.route(/\/api\/account\/2fa\/setup$/, (route) => route.fulfill(PORTAL_PAGE), { times: 1 });
    await row.getByRole('button', { name: 'Set up 2FA' }).click();
    await page.getByRole('alert').getByText('The setup key could not be read. Try again.').waitFor();
    expect(await row.locator('.security-key').count()).toBe(0);
    expect(await row.getByLabel('6-digit code').count()).toBe(0);
    expect(await seriousViolations(page)).toEqual([]);

    await row.getByRole('button', { name: 'Set up 2FA' }).click();
    await page.getByRole('status').getByText('Add the key to your authenticator, then enter its code').waitFor();
    expect(await row.locator('.security-key').textContent()).toMatch(/^[A-Z2-7]{16}$/);
  });

  it('a password change answered by the page says it failed, and the next change is made', async () => {
    await openPage(page, 'Profile & Settings');
    const row = page.locator('.security-row', { hasText: 'Password' }).filter({ has: page.getByLabel('New password') });
    await row.locator('summary').click();
    const fill = async () => {
      await row.getByLabel('Current password').fill(ann.password);
      await row.getByLabel('New password').fill('password2');
      await row.getByLabel('Confirm password').fill('password2');
    };
    await fill();
    await page.route(/\/api\/account\/password$/, (route) => route.fulfill(PORTAL_PAGE), { times: 1 });
    await row.getByRole('button', { name: 'Update password' }).click();
    await page
      .getByRole('alert')
      .getByText('The password could not be changed: the Quillmere services did not answer. Try again.')
      .waitFor();
    expect(await page.getByText('Password updated').count()).toBe(0);
    expect(services.accounts[0].password).toBe(ann.password);
    expect(await seriousViolations(page)).toEqual([]);

    // The form keeps what was typed; sent again past the page, the services take it.
    await row.getByRole('button', { name: 'Update password' }).click();
    await page.getByRole('status').getByText('Password updated').waitFor();
    expect(services.accounts[0].password).toBe('password2');
  });
});
