import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import { seriousViolations } from './axe';
import { launchChromium, type BrowserSession } from './support';
import { buildTableHarness, serveTableHarness, type HarnessServer } from './tableHarness';

const shots = path.resolve(import.meta.dirname, '../../build/screenshots');

interface Account {
  id: string;
  email: string;
  name: string;
}

async function register(services: FakeServices, name: string): Promise<Account> {
  const email = `${name.toLowerCase()}@example.test`;
  const answer = await fetch(`${services.base}/register`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email, username: name.toLowerCase(), displayName: name, password: 'secret-pass' }),
  });
  const { user } = (await answer.json()) as { user: { id: string } };
  return { id: user.id, email, name };
}

async function openGame(browser: Browser, url: string, me: Account, humans: Account[], game: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  const page = await context.newPage();
  await page.route('https://**', (route) => route.abort());
  const query = new URLSearchParams({
    online: '1',
    identity: me.email,
    password: 'secret-pass',
    game,
    humans: humans.map((h) => `${h.id}:${h.name}`).join(','),
  });
  await page.goto(`${url}?${query}`);
  await page.getByRole('main', { name: 'Commander tabletop' }).waitFor();
  // Restored from the history: the "Restoring the table…" notice goes.
  await page.locator('.game-sync-notice').waitFor({ state: 'detached' });
  return page;
}

describe('an online table in two browsers', () => {
  let services: FakeServices;
  let server: HarnessServer;
  let chromium: BrowserSession;
  let ada: Account;
  let ben: Account;

  beforeAll(async () => {
    buildTableHarness();
    services = await startFakeServices();
    server = await serveTableHarness(services.base);
    chromium = await launchChromium();
    ada = await register(services, 'Ada');
    ben = await register(services, 'Ben');
  }, 120_000);
  afterAll(async () => {
    await chromium?.close();
    await server?.stop();
    await services?.close();
  });

  const polls = (game: string, token: string | undefined) =>
    services.requests.filter(
      (r) => r.method === 'GET' && r.path.startsWith(`/games/${game}/actions`) && r.headers.authorization !== token,
    ).length;

  it("shows one player's action on the other's board within two polls", async () => {
    const a = await openGame(chromium.browser, server.url, ada, [ada, ben], 'g-shared');
    const b = await openGame(chromium.browser, server.url, ben, [ada, ben], 'g-shared');
    const benSeesAda = b.getByRole('region', { name: 'Ada battlefield' });
    await expect(benSeesAda.locator('.hand-box__count').textContent()).resolves.toBe('0');

    await a.getByRole('button', { name: 'Draw opening hand' }).click();
    await expect
      .poll(() => services.requests.some((r) => r.method === 'POST' && r.path === '/games/g-shared/actions'))
      .toBe(true);
    const post = services.requests.find((r) => r.method === 'POST' && r.path === '/games/g-shared/actions')!;
    const adaToken = post.headers.authorization;
    const before = polls('g-shared', adaToken);
    await benSeesAda.locator('.hand-box__count', { hasText: '7' }).waitFor();
    expect(polls('g-shared', adaToken) - before).toBeLessThanOrEqual(2);

    // And back: Ben's life change reaches Ada.
    await b.getByRole('button', { name: 'Lose one life' }).click();
    await a
      .getByRole('region', { name: 'Ben battlefield' })
      .locator('.player-hud__life .player-hud__value', { hasText: '39' })
      .waitFor();
    await a.context().close();
    await b.context().close();
  });

  it('shows the offline and gap notices, and the closed screen on 410', async () => {
    const page = await openGame(chromium.browser, server.url, ada, [ada, ben], 'g-notices');
    const notice = page.getByRole('status').filter({ hasText: 'Reconnecting' });

    services.script('GET /games/g-notices/actions', 503, { error: 'Service unavailable.' });
    await notice.waitFor();
    await expect(notice.textContent()).resolves.toBe('Reconnecting — actions pausedService unavailable.');
    // The next poll reconnects; the text stays until it is dismissed.
    const synced = page.locator('.game-sync-notice', { hasText: 'Table synchronized' });
    await synced.waitFor();
    await expect(synced.textContent()).resolves.toBe('Table synchronizedService unavailable.Dismiss');
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, 'sync-notice-1600x1000.png') });
    await synced.getByRole('button', { name: 'Dismiss' }).click();
    await synced.waitFor({ state: 'detached' });

    services.script('GET /games/g-notices/actions', 200, [
      { sequence: 3, clientActionId: 'x', action: { type: 'NEXT_PHASE' } },
    ]);
    await page
      .locator('.game-sync-notice', { hasText: 'Game history is incomplete. Reconnect before continuing.' })
      .waitFor();

    services.script('GET /games/g-notices/actions', 410, { error: 'Gone for good', code: 'TABLE_CLOSED' });
    const closed = page.getByRole('main', { name: 'Closed tabletop' });
    await closed.waitFor();
    await expect(closed.getByRole('status').textContent()).resolves.toBe(
      'This table is closed. Tables close after 5 minutes without player activity.',
    );
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, 'closed-1600x1000.png') });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(shots, 'closed-1280x800.png') });
    await closed.getByRole('button', { name: 'Back to home' }).click();
    await expect(page.evaluate(() => window.__tableHarness.left)).resolves.toBe(1);
    await page.context().close();
  });

  it('agrees on the result with one request per double press', async () => {
    const page = await openGame(chromium.browser, server.url, ada, [ada, ben], 'g-end');
    await page.getByRole('button', { name: 'Leave game' }).click();
    const dialog = page.getByRole('dialog', { name: 'End game' });
    await expect(dialog.getByRole('button', { name: /Select winner/ }).allTextContents()).resolves.toEqual([
      'ADAdaSelect winner',
      'BEBenSelect winner',
    ]);
    await dialog.getByRole('button', { name: /^Ben/ }).click();
    const completes = () => services.requests.filter((r) => r.path === '/games/g-end/complete').length;

    services.script('POST /games/g-end/complete', 200, { status: 'pending', confirmations: 1 });
    await dialog.getByRole('button', { name: 'Confirm / check result' }).dblclick();
    await dialog.getByText('1/3 matching confirmations. Ask the other players to confirm the same result.').waitFor();
    expect(completes()).toBe(1);
    expect(services.requests.find((r) => r.path === '/games/g-end/complete')?.body).toEqual({ winnerUserId: ben.id });
    await page.screenshot({ path: path.join(shots, 'agreement-pending-1600x1000.png') });

    await dialog.getByRole('button', { name: 'Confirm / check result' }).dblclick();
    await dialog.getByText('Result confirmed. XP and league points have been awarded.').waitFor();
    expect(completes()).toBe(2);
    await expect(dialog.getByRole('button', { name: 'Check result' }).isEnabled()).resolves.toBe(true);

    await dialog.getByRole('button', { name: 'Honor Ben' }).dblclick();
    await dialog.getByText('Honor awarded. Thank you for recognizing a good tablemate.').waitFor();
    expect(services.requests.filter((r) => r.path === '/games/g-end/honor')).toHaveLength(1);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, 'agreement-confirmed-1600x1000.png') });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(shots, 'agreement-confirmed-1280x800.png') });
    await page.context().close();
  });
});
