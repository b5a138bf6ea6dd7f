// League standings, the profile and account security of a build with an online-services address,
// against the fake services.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import { totpCode } from '../../web/platform/testing/totp';
import { seriousViolations } from './accessibility';
import { bob, dismissCatalogOffer, openPage } from './homeJourney';
import { ann, playwrightDriver, register, waitForSignIn, type JourneyDriver } from './journeys';
import { buildOnlineApp, serveOnlineApp, type OnlineServer } from './onlineBuild';
import { screenshotAtBothSizes } from './screens';
import { launchChromium, type BrowserSession } from './support';

describe('league, profile and account security online', () => {
  let build: ReturnType<typeof buildOnlineApp>;
  let services: FakeServices;
  let server: OnlineServer;
  let chromium: BrowserSession;
  let context: BrowserContext;
  let page: Page;
  let driver: JourneyDriver;
  let errors: string[];

  beforeAll(async () => {
    build = buildOnlineApp('/api');
    chromium = await launchChromium();
  });
  afterAll(async () => {
    await chromium?.close();
    build?.remove();
  });
  beforeEach(async () => {
    services = await startFakeServices();
    server = await serveOnlineApp(build.dir, services.base);
    context = await chromium.browser.newContext({ viewport: { width: 1600, height: 1000 }, reducedMotion: 'reduce' });
    page = await context.newPage();
    errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    driver = playwrightDriver(page);
    await page.goto(server.url);
    await dismissCatalogOffer(page);
    await waitForSignIn(driver);
    await register(driver, ann);
  });
  afterEach(async () => {
    expect(errors).toEqual([]);
    await context.close();
    await server.stop();
    await services.close();
  });

  const requestsTo = (path: string) => services.requests.filter((r) => r.path === path);

  it('shows the standings with tier badges, the user row marked, and the summary of the user row', async () => {
    await fetch(`${services.base}/register`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(bob),
    });
    const [annUser, bobUser] = services.accounts.map((a) => a.user);
    Object.assign(bobUser, {
      leaguePosition: 1,
      leaguePoints: 460,
      verifiedWins: 9,
      verifiedGames: 21,
      leagueRank: { tier: 'Diamond', remainingGames: 0 },
    });
    Object.assign(annUser, {
      leaguePosition: 2,
      leaguePoints: 150,
      verifiedWins: 3,
      verifiedGames: 8,
      leagueRank: { tier: 'Gold', remainingGames: 0, nextTier: 'Platinum', pointsToNext: 40 },
    });
    services.accounts.reverse();

    await openPage(page, 'League');
    const list = page.getByRole('list', { name: 'Commander league standings' });
    await list.waitFor();
    const rows = await list.locator('.league-row').evaluateAll((items) =>
      items.map((item) => ({
        text: (item as HTMLElement).innerText.replace(/\s+/g, ' ').trim(),
        tier: item.querySelector('.league-badge')!.className,
        you: item.classList.contains('league-row--you'),
      })),
    );
    expect(rows).toEqual([
      {
        text: '#1 BO Bob Marsh @bob Diamond 460 pts 9 wins / 21 games',
        tier: 'league-badge league-badge--diamond',
        you: false,
      },
      { text: '#2 AN Ann Lee @ann Gold 150 pts 3 wins / 8 games', tier: 'league-badge league-badge--gold', you: true },
    ]);
    const summary = page.getByRole('region', { name: 'Your league rank' });
    expect((await summary.innerText()).replace(/\s+/g, ' ').trim()).toBe(
      'Your rank Gold 150 points 3 wins · 8 verified games 40 points to Platinum.',
    );
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'league-online')).toEqual([]);

    await openPage(page, 'Home', 'Play');
    await page.getByRole('region', { name: 'Commander league' }).getByText('Bob Marsh').waitFor();
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'home-online')).toEqual([]);

    // A failure shows its text and "Retry" asks again. The test build runs React's development
    // checks, which run each effect twice on mount, so both of the first two answers fail.
    await openPage(page, 'Friends');
    const failure = JSON.stringify({ error: 'League is resting.' });
    server.answerOnce('GET /api/leaderboard', { status: 503, contentType: 'application/json', body: failure });
    services.script('GET /leaderboard', 503, { error: 'League is resting.' });
    await openPage(page, 'League');
    await page.getByRole('alert').getByText('League is resting.').waitFor();
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'league-failure')).toEqual([]);
    for (let attempt = 0; attempt < 2 && (await page.getByRole('alert').count()) > 0; attempt += 1)
      await driver.click('Retry');
    await list.waitFor();
  });

  it('saves the profile, and reduces a wide photo to its centre square', async () => {
    services.accounts[0].user.xp = 150;
    delete services.accounts[0].user.level;
    await page.reload();
    await dismissCatalogOffer(page);
    await openPage(page, 'Profile & Settings');
    const banner = page.getByRole('region', { name: 'Player card' });
    await banner.getByText('250 to level 3').waitFor();
    expect(await banner.locator('progress').evaluate((bar: HTMLProgressElement) => [bar.max, bar.value])).toEqual([
      300, 50,
    ]);
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'profile')).toEqual([]);

    // Not an image, and an image that does not decode, each get their text.
    const photo = page.getByLabel('Profile photo');
    await photo.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
    await page.getByRole('alert').getByText('Choose an image file.').waitFor();
    await photo.setInputFiles({ name: 'broken.png', mimeType: 'image/png', buffer: Buffer.from('not a png at all') });
    await page.getByRole('alert').getByText('This image format is not supported.').waitFor();

    // 600 x 200: red side bands around a blue centre square.
    const wide = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 600;
      canvas.height = 200;
      const context = canvas.getContext('2d')!;
      context.fillStyle = '#ff0000';
      context.fillRect(0, 0, 600, 200);
      context.fillStyle = '#0000ff';
      context.fillRect(200, 0, 200, 200);
      return canvas.toDataURL('image/png').split(',')[1];
    });
    await photo.setInputFiles({ name: 'wide.png', mimeType: 'image/png', buffer: Buffer.from(wide, 'base64') });
    const image = banner.locator('.avatar img');
    await image.waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
    const pixels = await image.evaluate(async (img: HTMLImageElement) => {
      const picture = new Image();
      picture.src = img.src;
      await picture.decode();
      const canvas = document.createElement('canvas');
      canvas.width = picture.naturalWidth;
      canvas.height = picture.naturalHeight;
      const context = canvas.getContext('2d')!;
      context.drawImage(picture, 0, 0);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let maxRed = 0;
      let minBlue = 255;
      for (let i = 0; i < data.length; i += 4) {
        maxRed = Math.max(maxRed, data[i]);
        minBlue = Math.min(minBlue, data[i + 2]);
      }
      return { type: img.src.slice(0, 23), width: canvas.width, height: canvas.height, maxRed, minBlue };
    });
    expect(pixels.type).toBe('data:image/jpeg;base64,');
    expect([pixels.width, pixels.height]).toEqual([256, 256]);
    expect(pixels.maxRed).toBeLessThan(40);
    expect(pixels.minBlue).toBeGreaterThan(200);

    await page.getByLabel('Display name').fill('Ann the Bold');
    await page.getByLabel('Bio').fill('x'.repeat(300));
    expect((await page.getByLabel('Bio').inputValue()).length).toBe(240);
    await page.getByLabel('Interface accent').fill('#ff8800');
    await page.getByRole('button', { name: /^Light/ }).click();
    expect(await driver.theme()).toBe('light');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'profile-light')).toEqual([]);
    await driver.click('Save profile');
    await page.getByRole('status').getByText('Profile saved').waitFor();

    const [saved] = requestsTo('/profile');
    expect(saved.body).toMatchObject({
      displayName: 'Ann the Bold',
      bio: 'x'.repeat(240),
      accentColor: '#ff8800',
      theme: 'light',
    });
    expect(String((saved.body as { avatarImage: string }).avatarImage)).toMatch(/^data:image\/jpeg;base64,/);
    expect(await page.locator('.morvane-shell__account-name').innerText()).toContain('Ann the Bold');
    await openPage(page, 'Home', 'Play');
    expect(await driver.theme()).toBe('light');
  });

  it('sets up, enables with an authenticator code of the shown key, and disables two-factor', async () => {
    services.requireAuthenticatorCodes(true);
    await openPage(page, 'Profile & Settings');
    const row = page.locator('.security-row', { hasText: 'Two-factor authentication' });
    await row.locator('summary').click();
    await row.getByText('Not enabled · Add an extra layer to new logins.').waitFor();
    await row.getByLabel('Current password').fill(ann.password);
    await row.getByRole('button', { name: 'Set up 2FA' }).click();
    await page.getByRole('status').getByText('Add the key to your authenticator, then enter its code').waitFor();
    await row
      .getByText('Add this key manually to any TOTP authenticator app, then enter the generated code.')
      .waitFor();
    const secret = (await row.locator('.security-key').textContent()) ?? '';
    expect(secret).toMatch(/^[A-Z2-7]{16}$/);
    expect(await row.getByLabel('6-digit code').getAttribute('inputmode')).toBe('numeric');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'profile-two-factor')).toEqual([]);

    // A wrong code is refused by the services and keeps the setup pending.
    await row.getByLabel('6-digit code').fill('000000');
    await row.getByRole('button', { name: 'Enable 2FA' }).click();
    await page.getByRole('alert').getByText('The code is not valid.').waitFor();

    await row.getByLabel('6-digit code').fill(totpCode(secret));
    await row.getByRole('button', { name: 'Enable 2FA' }).click();
    await page.getByRole('status').getByText('Two-factor authentication enabled').waitFor();
    await row.getByText('Enabled · Authenticator codes protect new logins.').waitFor();
    expect(await row.locator('.security-key').count()).toBe(0);
    expect(services.accounts[0].user.twoFactorEnabled).toBe(true);

    await row.getByLabel('Current password').fill(ann.password);
    await row.getByLabel('6-digit code').fill(totpCode(secret));
    await row.getByRole('button', { name: 'Disable 2FA' }).click();
    await page.getByRole('status').getByText('Two-factor authentication disabled').waitFor();
    await row.getByRole('button', { name: 'Set up 2FA' }).waitFor();
    expect(services.accounts[0].user.twoFactorEnabled).toBe(false);
    expect(requestsTo('/account/2fa/enable').map((r) => (r.body as { secret: string }).secret)).toEqual([
      secret,
      secret,
    ]);
  });

  it('changes the e-mail and refuses mismatched new passwords without a request', async () => {
    await openPage(page, 'Profile & Settings');
    const email = page.locator('.security-row', { hasText: 'Sign-in email' });
    await email.locator('summary').click();
    const password = page.locator('.security-row', { hasText: 'Use at least 8 characters' });
    await password.locator('summary').click();
    expect(await email.getByLabel('New email').inputValue()).toBe(ann.email);
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'profile-security')).toEqual([]);

    await email.getByLabel('New email').fill('ann.lee@example.com');
    await email.getByLabel('Current password').fill(ann.password);
    await email.getByRole('button', { name: 'Update email' }).click();
    await page.getByRole('status').getByText('Email updated').waitFor();
    expect(await email.getByLabel('Current password').inputValue()).toBe('');
    expect(services.accounts[0].user.email).toBe('ann.lee@example.com');

    await password.getByLabel('Current password').fill(ann.password);
    await password.getByLabel('New password').fill('new-password-1');
    await password.getByLabel('Confirm password').fill('new-password-2');
    await password.getByRole('button', { name: 'Update password' }).click();
    await page.getByRole('alert').getByText('The new passwords do not match.').waitFor();
    expect(requestsTo('/account/password')).toEqual([]);
    await password.getByLabel('Confirm password').fill('new-password-1');
    await password.getByRole('button', { name: 'Update password' }).click();
    await page.getByRole('status').getByText('Password updated').waitFor();
    expect(await password.getByLabel('New password').inputValue()).toBe('');
    expect(services.accounts[0].password).toBe('new-password-1');
  });
});
