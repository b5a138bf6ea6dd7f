// The sign-in screen and the shell of the local-play build, served from the embedded table.
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { seriousViolations } from './accessibility';
import {
  accountLine,
  ann,
  playwrightDriver,
  register,
  signIn,
  signOut,
  submitLogin,
  waitForShell,
  waitForSignIn,
  type JourneyDriver,
  dismissCatalogOffer,
} from './journeys';
import { screenshotAtBothSizes, screenshotPath, WINDOW_SIZES } from './screens';
import { useLocalApp } from './suites';
import type { AssetServer } from './support';

describe('sign-in and shell in local play', () => {
  const app = useLocalApp();
  let server: AssetServer;
  let page: Page;
  let driver: JourneyDriver;
  beforeEach(async () => {
    ({ server, page, driver } = app);
  });

  const open = async () => {
    await page.goto(server.url);
    await dismissCatalogOffer(page);
    await waitForSignIn(driver);
  };

  it('shows the local sign-in screen: no recovery, no cube edition, the local footnote', async () => {
    await open();
    expect(await page.locator('.quil-auth__editions').textContent()).toBe('Commander');
    expect(await page.getByRole('button', { name: 'Forgot password?' }).count()).toBe(0);
    await driver.waitForText('Local mode: this account stays on this device.');
    expect(await page.locator('.quil-auth__tab.is-active').textContent()).toBe('Login');
    expect(await page.locator('.quil-auth__tab.is-active').getAttribute('aria-pressed')).toBe('true');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'sign-in-local')).toEqual([]);

    await driver.click('Register');
    await driver.waitForText('Create your account');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'register-local')).toEqual([]);
  });

  it('registers, signs out, signs in with a trimmed and lower-cased identity, and keeps the session on reload', async () => {
    await open();
    await register(driver, ann);
    expect(await accountLine(driver)).toBe('@ann · Level 1');
    expect(await page.locator('.morvane-shell__title').textContent()).toBe('Play');
    expect(await page.locator('.morvane-shell__mode').textContent()).toBe('Local play');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'shell-home')).toEqual([]);

    await signOut(driver);
    expect(await driver.theme()).toBe('dark');
    await signIn(driver, '  ANN@Example.COM ', ann.password);
    expect(await accountLine(driver)).toBe('@ann · Level 1');

    await driver.reload();
    await waitForShell(driver);
    expect(await accountLine(driver)).toBe('@ann · Level 1');
  });

  it('shows the wrong-password text and keeps what was typed', async () => {
    await open();
    await register(driver, ann);
    await signOut(driver);
    await submitLogin(driver, 'ann', 'not-the-password');
    await driver.waitForText('Email/username or password is incorrect.');
    expect(await page.getByRole('alert').textContent()).toBe('Email/username or password is incorrect.');
    expect(await driver.valueOf('Email or username')).toBe('ann');
    expect(await driver.valueOf('Password')).toBe('not-the-password');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'sign-in-error')).toEqual([]);
  });

  it('follows the user theme and accent, and goes back to dark at sign-out', async () => {
    await open();
    await register(driver, ann);
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem('quillmere.platform.v1')!);
      Object.assign(data.accounts[0], { theme: 'light', accentColor: '#ff8800' });
      localStorage.setItem('quillmere.platform.v1', JSON.stringify(data));
    });
    await driver.reload();
    await waitForShell(driver);
    expect(await driver.theme()).toBe('light');
    const accent = await page
      .locator('.morvane-shell')
      .evaluate((el) => getComputedStyle(el).getPropertyValue('--qm-green').trim());
    expect(accent).toBe('#ff8800');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'shell-light')).toEqual([]);

    await signOut(driver);
    expect(await driver.theme()).toBe('dark');
  });

  it('shows the whole account line in the sidebar, name, handle and level, at both window sizes', async () => {
    await open();
    await register(driver, {
      email: 'dana@example.com',
      username: 'dana_drafts',
      displayName: 'Dana Drafterson',
      password: 'password1',
    });
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem('quillmere.platform.v1')!);
      Object.assign(data.accounts[0], { level: 12 });
      localStorage.setItem('quillmere.platform.v1', JSON.stringify(data));
    });
    await driver.reload();
    await waitForShell(driver);
    expect(await accountLine(driver)).toBe('@dana_drafts · Level 12');
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      // Each part is drawn whole: nothing cut by an ellipsis or a clipped line, and inside the account card.
      const cut = await page.locator('.morvane-shell__account').evaluate((card) => {
        const outer = card.getBoundingClientRect();
        return ['name', 'handle', 'level'].flatMap((part) => {
          const el = card.querySelector<HTMLElement>(`.morvane-shell__account-${part}`)!;
          const r = el.getBoundingClientRect();
          const clipped = el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1;
          const outside = r.left < outer.left || r.right > outer.right || r.bottom > outer.bottom;
          return clipped || outside ? [`${part}: ${el.textContent}`] : [];
        });
      });
      expect(cut, `${size.width} x ${size.height}`).toEqual([]);
    }
    expect(await screenshotAtBothSizes(page, 'shell-account')).toEqual([]);
  });

  it('goes through every page of the navigation', async () => {
    await open();
    await register(driver, ann);
    const titles: string[] = [];
    for (const entry of ['Friends', 'Lobbies', 'Decks', 'Vintage Cube', 'League', 'Profile & Settings', 'Home']) {
      await page.getByRole('navigation').getByRole('button', { name: entry, exact: true }).click();
      titles.push((await page.locator('.morvane-shell__title').textContent()) ?? '');
      expect(await page.getByRole('navigation').locator('[aria-current="page"]').getAttribute('aria-label')).toBe(
        entry,
      );
    }
    expect(titles).toEqual(['Friends', 'Lobbies', 'Decks', 'Vintage Cube', 'League', 'Profile & Settings', 'Play']);
    expect(await seriousViolations(page)).toEqual([]);
  });

  it('F11 toggles the window through the shell when it answers, and the button follows', async () => {
    await page.addInitScript(() => {
      const calls: unknown[] = [];
      let fullscreen = false;
      Object.assign(window, {
        __qmCalls: calls,
        __QUILLMERE__: {
          windowLabel: 'main',
          invoke: async (cmd: string, args: { value?: boolean }) => {
            calls.push([cmd, args]);
            if (cmd === 'plugin:window|is_fullscreen') return fullscreen;
            if (cmd === 'plugin:window|set_fullscreen') fullscreen = args.value === true;
            return null;
          },
        },
      });
    });
    await open();
    await register(driver, ann);
    const button = page.locator('.fullscreen-button');
    expect(await button.getAttribute('title')).toBe('Enter fullscreen');
    await page.evaluate(() => ((window as never as { __qmCalls: unknown[] }).__qmCalls.length = 0));

    await page.keyboard.press('F11');
    await page.locator('.fullscreen-button[title="Exit fullscreen"]').waitFor();
    expect(await button.getAttribute('aria-label')).toBe('Exit fullscreen');
    expect(await page.evaluate(() => (window as never as { __qmCalls: unknown[] }).__qmCalls)).toEqual([
      ['plugin:window|is_fullscreen', { label: 'main' }],
      ['plugin:window|set_fullscreen', { label: 'main', value: true }],
    ]);
    expect(await page.evaluate(() => document.fullscreenElement)).toBeNull();

    await button.click();
    // The pointer rests on the button, so its title is held by the page's own tooltip; the name follows.
    await page.locator('.fullscreen-button[aria-label="Enter fullscreen"]').waitFor();
  });

  it("draws a title as the page's own tooltip, gone once its button is pressed into fullscreen or moves", async () => {
    await open();
    await register(driver, ann);
    const button = page.locator('.fullscreen-button');
    const tooltip = page.getByRole('tooltip');
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await page.mouse.move(0, 0);
      await button.hover();
      await tooltip.filter({ hasText: 'Enter fullscreen' }).waitFor();
      // Only the page's tooltip: the engine's own has no title to show meanwhile.
      expect(await button.getAttribute('title')).toBe('');
      const [tip, box] = [(await tooltip.boundingBox())!, (await button.boundingBox())!];
      expect(tip.y).toBeGreaterThan(box.y + box.height);
      expect(tip.x + tip.width).toBeLessThanOrEqual(size.width);
      await page.screenshot({ path: screenshotPath(`tooltip-${size.width}x${size.height}`) });
    }

    await button.click();
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await tooltip.waitFor({ state: 'detached' });
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null);

    // Moved by the page with no input at all, as a re-layout moves it.
    await page.mouse.move(0, 0);
    await button.hover();
    await tooltip.waitFor();
    await button.evaluate((el) => ((el as HTMLElement).style.translate = '0 60px'));
    await tooltip.waitFor({ state: 'detached' });
    await page.mouse.move(0, 0);
    expect(await button.getAttribute('title')).toBe('Enter fullscreen');
  });

  it('F11 falls back to the document fullscreen without the desktop shell', async () => {
    await open();
    await register(driver, ann);
    await page.keyboard.press('F11');
    await page.locator('.fullscreen-button[title="Exit fullscreen"]').waitFor();
    expect(await page.evaluate(() => document.fullscreenElement === document.documentElement)).toBe(true);
    await page.keyboard.press('F11');
    await page.locator('.fullscreen-button[title="Enter fullscreen"]').waitFor();
    expect(await page.evaluate(() => document.fullscreenElement)).toBeNull();
  });
});
