// The sign-in screen of a build with an online-services address, against the fake services.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFakeServices, type FakeServices } from '../../web/platform/testing/fakeServices';
import { seriousViolations } from './accessibility';
import {
  ann,
  playwrightDriver,
  register,
  signOut,
  submitLogin,
  waitForShell,
  waitForSignIn,
  type JourneyDriver,
  dismissCatalogOffer,
} from './journeys';
import { buildOnlineApp, serveOnlineApp, type OnlineServer } from './onlineBuild';
import { screenshotAtBothSizes } from './screens';
import { launchChromium, type BrowserSession } from './support';

describe('sign-in against the online services', () => {
  let build: ReturnType<typeof buildOnlineApp>;
  let services: FakeServices;
  let server: OnlineServer;
  let chromium: BrowserSession;
  let context: BrowserContext;
  let page: Page;
  let driver: JourneyDriver;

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
    driver = playwrightDriver(page);
    await page.goto(server.url);
    await dismissCatalogOffer(page);
    await waitForSignIn(driver);
  });
  afterEach(async () => {
    await context.close();
    await server.stop();
    await services.close();
  });

  const requestsTo = (path: string) => services.requests.filter((r) => r.path === path);

  /** An account with authenticator codes, made directly at the services. */
  async function twoFactorAccount() {
    const post = (path: string, body: unknown, token?: string) =>
      fetch(`${services.base}${path}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
        body: JSON.stringify(body),
      }).then((r) => r.json());
    const { token } = await post('/register', ann);
    await post(
      '/account/2fa/enable',
      { password: ann.password, secret: 'JBSWY3DPEHPK3PXP', code: services.twoFactorCode },
      token,
    );
    services.requests.length = 0;
  }

  it('shows the online sign-in screen with recovery, the cube edition and the online footnote', async () => {
    expect(await page.locator('.quil-auth__editions').textContent()).toBe('Commander·Vintage Cube');
    await driver.waitForText('Use your Quillmere account to sign in.');
    await page.getByRole('button', { name: 'Forgot password?' }).waitFor();
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'sign-in-online')).toEqual([]);
  });

  it('signs in with an authenticator code and sends exactly the typed values', async () => {
    await twoFactorAccount();
    await submitLogin(driver, 'ann', ann.password);
    await driver.waitForText('Enter the code from your authenticator app.');
    expect(await page.locator('form button[type="submit"]').textContent()).toBe('Verify & login');
    const code = page.getByLabel('Authenticator code');
    expect(await code.evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await code.getAttribute('inputmode')).toBe('numeric');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'sign-in-two-factor')).toEqual([]);

    // Leaving the mode hides and empties the field.
    await code.pressSequentially('99');
    await driver.click('Register');
    await driver.click('Login');
    expect(await page.getByLabel('Authenticator code').count()).toBe(0);
    await submitLogin(driver, 'ann', ann.password);
    await page.getByLabel('Authenticator code').pressSequentially('12a34-56789');
    expect(await driver.valueOf('Authenticator code')).toBe('123456');
    await driver.submit();
    await waitForShell(driver);

    expect(requestsTo('/login').map((r) => r.body)).toEqual([
      { identity: 'ann', password: ann.password, code: '' },
      { identity: 'ann', password: ann.password, code: '' },
      { identity: 'ann', password: ann.password, code: '123456' },
    ]);
    expect(await page.locator('.morvane-shell__mode').textContent()).toBe('Online play');
    await expect.poll(() => requestsTo('/me').length).toBe(1);
    expect(requestsTo('/me')[0].headers.authorization).toMatch(/^Bearer token-/);
  });

  it('recovers a password: request, reset with an upper-cased code, then back to login', async () => {
    await driver.fill('Email or username', 'ann@example.com');
    await driver.click('Forgot password?');
    await driver.waitForText('Forgot your password?');
    expect(await driver.valueOf('Account email')).toBe('ann@example.com');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'recover')).toEqual([]);
    await driver.submit();

    await driver.waitForText('If a Quillmere account uses that email, a code will arrive shortly.');
    await driver.waitForText('Set a new password');
    await page.getByLabel('Reset code').pressSequentially('deadbeef0123abcd9');
    expect(await driver.valueOf('Reset code')).toBe('DEADBEEF0123ABCD');
    await driver.fill('New password', 'a-new-password');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'reset')).toEqual([]);
    await driver.submit();

    await driver.waitForText('Password updated. Sign in with your new password.');
    expect(await driver.valueOf('Email or username')).toBe('ann@example.com');
    expect(await page.getByLabel('Email or username').evaluate((el) => el === document.activeElement)).toBe(true);
    expect(services.requests.map((r) => [r.path, r.body])).toEqual([
      ['/password-reset/request', { email: 'ann@example.com' }],
      [
        '/password-reset/confirm',
        { email: 'ann@example.com', code: 'DEADBEEF0123ABCD', newPassword: 'a-new-password' },
      ],
    ]);
  });

  it('"Request another code" returns to recovery with the email kept', async () => {
    await driver.fill('Email or username', 'ann');
    await driver.click('Forgot password?');
    expect(await driver.valueOf('Account email')).toBe('');
    await driver.fill('Account email', 'ann@example.com');
    await driver.submit();
    await driver.waitForText('Set a new password');
    await driver.click('Request another code');
    await driver.waitForText('Forgot your password?');
    expect(await driver.valueOf('Account email')).toBe('ann@example.com');
    await driver.click('Back to login');
    await driver.waitForText('Sign in to play');
  });

  it.each([
    {
      name: '410 with the closed code and no text',
      status: 410,
      body: '{"code":"TABLE_CLOSED"}',
      type: 'application/json',
      text: 'This table is closed. Tables close after 5 minutes without player activity.',
    },
    {
      name: '410 with the closed code and a text',
      status: 410,
      body: '{"code":"TABLE_CLOSED","error":"That lobby has ended."}',
      type: 'application/json',
      text: 'That lobby has ended.',
    },
    {
      name: '410 without the code',
      status: 410,
      body: '{"error":"This account was removed."}',
      type: 'application/json',
      text: 'This account was removed.',
    },
    {
      name: '410 with neither code nor text',
      status: 410,
      body: '{}',
      type: 'application/json',
      text: 'Quillmere service error (410).',
    },
    {
      name: '500 with an HTML body',
      status: 500,
      body: '<html><body><h1>Internal Server Error</h1></body></html>',
      type: 'text/html',
      text: 'Quillmere service error (500).',
    },
    {
      name: 'an error text with markup',
      status: 401,
      body: '{"error":"<img src=x onerror=alert(1)> nope"}',
      type: 'application/json',
      text: '<img src=x onerror=alert(1)> nope',
    },
  ])('shows the error of a $name', async ({ status, body, type, text }) => {
    server.answerOnce('POST /api/login', { status, contentType: type, body });
    await submitLogin(driver, 'ann', ann.password);
    await driver.waitForText(text);
    const alert = page.getByRole('alert');
    expect(await alert.textContent()).toBe(text);
    expect(await alert.locator('img').count()).toBe(0);
    expect(await driver.valueOf('Email or username')).toBe('ann');
  });

  it('restores a running four-seat game after a reload and records its end', async () => {
    await register(driver, ann);
    const userId = services.accounts[0].user.id;
    const seat = (id: string, local = false) => ({ id, name: id, avatar: 'AA', commander: 'X', cards: [], local });
    const game = {
      players: [seat(userId, true), seat('b'), seat('c'), seat('d')],
      startingLife: 40,
      lobbyName: 'Friday pod',
      gameId: 'game-7',
      seed: 3,
      engine: 'tabletop',
      leagueEligible: false,
    };
    // Written before the page's scripts run on the reload: the running shell would remove it.
    await page.addInitScript(
      ([key, value]) => {
        if (sessionStorage.getItem('restored') !== null) return;
        sessionStorage.setItem('restored', 'yes');
        localStorage.setItem(key, value);
      },
      [`quillmere.active-game.${userId}`, JSON.stringify(game)],
    );
    await expect.poll(() => requestsTo('/me').length).toBe(1);
    services.requests.length = 0;
    await driver.reload();
    await driver.waitFor('nav[aria-label="Table navigation"]');
    expect(await seriousViolations(page)).toEqual([]);
    expect(requestsTo('/me')).toEqual([]);

    // An online four-seat table asks for the result first; leaving from there ends the game.
    await driver.click('Leave game');
    await driver.click('Leave table');
    await waitForShell(driver);
    await expect.poll(() => requestsTo('/me').length).toBe(1);
    expect(await page.evaluate((key) => localStorage.getItem(key), `quillmere.active-game.${userId}`)).toBeNull();
    await signOut(driver);
  });
});
