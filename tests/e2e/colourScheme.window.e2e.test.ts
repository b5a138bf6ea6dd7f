// Native controls follow the interface theme in the real window: a select and its open list are dark
// in the dark theme and light in the light one, at both window sizes. The list is opened by a click of
// the X server's pointer and read from the screen, as the user sees it (the toolkit draws it outside
// the page, where no page screenshot reaches). QM_SHOTS=<folder> keeps a picture of each open list.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { By, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ann, register, waitForSignIn } from './journeys';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { dismissCatalogOfferInWindow, literal, windowJourneyDriver } from './windowJourneyDriver';

const waitLimitMs = 15_000;
const shots = process.env.QM_SHOTS;

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

describe('the colour scheme in the real window', () => {
  let realWindow: RealWindow;
  let session: WindowSession;
  let driver: WebDriver;
  let work: string;

  beforeAll(async () => {
    realWindow = await startRealWindow();
    session = await realWindow.open();
    driver = session.driver;
    work = mkdtempSync(path.join(os.tmpdir(), 'qm-colour-scheme-'));
  });
  afterAll(async () => {
    await realWindow?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  const x = (...args: string[]) =>
    execFileSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: realWindow.display } }).toString();
  const shown = async (xpath: string): Promise<WebElement> => {
    const element = await driver.wait(until.elementLocated(By.xpath(xpath)), waitLimitMs, `nothing matches ${xpath}`);
    await driver.wait(until.elementIsVisible(element), waitLimitMs, `not shown: ${xpath}`);
    return element;
  };
  const click = async (xpath: string) => (await shown(xpath)).click();
  const button = (name: string) => `//button[normalize-space(.)=${literal(name)}]`;
  const nav = (label: string) => click(`//nav[@aria-label='Quillmere navigation']${button(label)}`);

  /** The RGB pixels of a part of the screen as the X server shows it. */
  const pixels = (box: Box): Buffer => {
    const file = path.join(work, 'screen.rgb');
    x(
      'import',
      '-window',
      'root',
      '-crop',
      `${box.width}x${box.height}+${box.x}+${box.y}`,
      '-depth',
      '8',
      `rgb:${file}`,
    );
    return readFileSync(file);
  };
  const share = (a: Buffer, b: Buffer) => {
    let differing = 0;
    for (let i = 0; i + 2 < Math.min(a.length, b.length); i += 3)
      if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 48) differing += 1;
    return differing / (a.length / 3);
  };
  const luminance = (rgb: Buffer) => {
    let sum = 0;
    for (let i = 0; i + 2 < rgb.length; i += 3) sum += 0.2126 * rgb[i] + 0.7152 * rgb[i + 1] + 0.0722 * rgb[i + 2];
    return sum / (rgb.length / 3);
  };
  /** Reads the part of the screen again until it shows what is wanted (the toolkit draws on its own time). */
  const screenUntil = async (box: Box, wanted: (rgb: Buffer) => boolean, what: string): Promise<Buffer> => {
    const deadline = Date.now() + waitLimitMs;
    for (;;) {
      const rgb = pixels(box);
      if (wanted(rgb)) return rgb;
      if (Date.now() > deadline) {
        if (shots) x('import', '-window', 'root', path.join(shots, 'failed.png'));
        throw new Error(`the screen never showed ${what}`);
      }
      await driver.executeScript('return null;'); // one round trip to the window before looking again
    }
  };

  it('draws the selects and their open lists in the theme, dark and then light, at both sizes', async () => {
    await session.page.goto('/');
    await dismissCatalogOfferInWindow(driver);
    const journey = windowJourneyDriver(driver);
    await waitForSignIn(journey);
    await register(journey, ann);
    const windowId = x('xdotool', 'search', '--onlyvisible', '--name', '^Quillmere$').trim().split('\n')[0];

    for (const theme of ['dark', 'light'] as const) {
      if (theme === 'light') {
        await nav('Profile & Settings');
        await click("//button[contains(@class, 'theme-choice')][strong='Light']");
        await click(button('Save profile'));
      }
      for (const [width, height] of [
        [1280, 800],
        [1600, 1000],
      ]) {
        const name = `select-${theme}-${width}x${height}`;
        x('xdotool', 'windowsize', '--sync', windowId, String(width), String(height));
        await nav('Lobbies');
        await click(button('Create Lobby'));
        const select = await shown("//select[@id=//label[normalize-space(.)='Format']/@for]");
        expect(await driver.executeScript('return getComputedStyle(arguments[0]).colorScheme;', select), name).toBe(
          theme,
        );
        // The page rises into view as it opens: measured and clicked once it has come to rest.
        await driver.wait(
          () =>
            driver.executeScript<boolean>(
              'return document.getAnimations().every((a) => a.playState !== "running" || !Number.isFinite(a.effect?.getComputedTiming().endTime));',
            ),
          waitLimitMs,
          'the page never came to rest',
        );
        const rect = await driver.executeScript<Box>(
          'const r = arguments[0].getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };',
          select,
        );
        const origin = Object.fromEntries(
          x('xdotool', 'getwindowgeometry', '--shell', windowId)
            .trim()
            .split('\n')
            .map((line) => line.split('=')),
        );
        const left = Number(origin.X) + Math.round(rect.x);
        const top = Number(origin.Y) + Math.round(rect.y);
        // The closed control, and the place under it where its list opens.
        const control = {
          x: left + 4,
          y: top + 4,
          width: Math.round(rect.width / 2),
          height: Math.round(rect.height) - 8,
        };
        const list = {
          x: left + 4,
          y: top + Math.round(rect.height) + 6,
          width: Math.round(rect.width / 2),
          height: 80,
        };
        const closed = pixels(list);

        x('xdotool', 'mousemove', '--sync', String(left + 20), String(top + Math.round(rect.height / 2)), 'click', '1');
        const open = await screenUntil(list, (rgb) => share(rgb, closed) > 0.03, `the open list (${name})`);
        if (shots) x('import', '-window', 'root', path.join(shots, `${name}.png`));
        const [controlLight, listLight] = [luminance(pixels(control)), luminance(open)];
        if (theme === 'dark') {
          expect(controlLight, `${name}: the control`).toBeLessThan(110);
          expect(listLight, `${name}: the open list`).toBeLessThan(110);
        } else {
          expect(controlLight, `${name}: the control`).toBeGreaterThan(170);
          expect(listLight, `${name}: the open list`).toBeGreaterThan(170);
        }
        x('xdotool', 'key', 'Escape');
        await screenUntil(list, (rgb) => share(rgb, open) > 0.03, `the list closed (${name})`);
      }
    }
  });
});
