// The real window on the screens of small laptops and on a large one: the window with its frame lies
// inside the screen, the page gets what is left, and the four- and two-seat tables show the whole hand,
// the own commander and the chat's field there. The screen and the page are photographed as
// `table-N-seats-screen-WxH.png` and `table-N-seats-page-WxH.png` under QM_SCREENSHOTS (or
// web/test-results).
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from 'vitest';
import { startFourSeatTable } from './leaveTableJourney';
import { buttonByText, enterStoredDuel } from './savedTableJourney';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { ownBoardProblems, ownCommanderProblems, ownSideCut } from './tableFit';

const shots = process.env.QM_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../web/test-results');
const waitLimitMs = 15_000;

interface Frame {
  /** The frame's outer box on the screen. */
  outer: { x: number; y: number; width: number; height: number };
  extents: { left: number; right: number; top: number; bottom: number };
}

/** The window titled Quillmere with the frame the window manager announces for it, or null before it has. */
function windowFrame(display: string): Frame | null {
  const run = (command: string, ...args: string[]) =>
    execFileSync(command, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  const id = run('xdotool', 'search', '--onlyvisible', '--name', '^Quillmere$').trim().split('\n')[0];
  const info = run('xwininfo', '-id', id);
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)![1]);
  const announced = /=\s*(\d+), (\d+), (\d+), (\d+)/.exec(run('xprop', '-id', id, '_NET_FRAME_EXTENTS'));
  if (!announced) return null;
  const [left, right, top, bottom] = announced.slice(1).map(Number);
  return {
    outer: {
      x: field('Absolute upper-left X') - left,
      y: field('Absolute upper-left Y') - top,
      width: field('Width') + left + right,
      height: field('Height') + top + bottom,
    },
    extents: { left, right, top, bottom },
  };
}

const fitsOn = (frame: Frame | null, screen: { width: number; height: number }) =>
  frame !== null &&
  frame.outer.x >= 0 &&
  frame.outer.y >= 0 &&
  frame.outer.x + frame.outer.width <= screen.width &&
  frame.outer.y + frame.outer.height <= screen.height;

describe.each([
  { width: 1280, height: 800 },
  { width: 1366, height: 768 },
  { width: 1920, height: 1200 },
])('the real window on a $width x $height screen', (screen) => {
  let realWindow: RealWindow;
  let session: WindowSession;

  beforeAll(async () => {
    realWindow = await startRealWindow({ screen, env: { QM_TEST_HTTPS_PROXY: 'http://127.0.0.1:9' } });
    session = await realWindow.open();
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it(
    'fits the window to the screen and shows the whole own side of a four- and a two-seat table',
    { timeout: 240_000 },
    async () => {
      const { driver, page } = session;
      const name = `${screen.width}x${screen.height}`;
      mkdirSync(shots, { recursive: true });
      // What the window showed when a step failed, to look at beside the error.
      onTestFailed(async () => {
        writeFileSync(path.join(shots, `screen-fit-failure-${name}.png`), await page.screenshot());
      });
      /** The page and the whole screen, once the page has painted what it shows now. */
      const photograph = async (table: string) => {
        await page.evaluate(async () => {
          await document.fonts.ready;
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        }, null);
        writeFileSync(path.join(shots, `${table}-page-${name}.png`), await page.screenshot());
        const root = path.join(shots, `${table}-screen-${name}.png`);
        execFileSync('import', ['-display', realWindow.display, '-window', 'root', root]);
      };

      let frame: Frame | null = null;
      // The window manager announces the frame once it has taken the window, and the window then fits itself.
      await driver
        .wait(async () => fitsOn((frame = windowFrame(realWindow.display)), screen), waitLimitMs)
        .catch(() => undefined);
      expect(frame, 'no frame announced').not.toBeNull();
      expect(fitsOn(frame, screen), `the frame ${JSON.stringify(frame)} reaches past the screen`).toBe(true);
      const { left, right, top, bottom } = frame!.extents;
      expect(top, 'no title bar').toBeGreaterThan(0);
      // The configured 1600 x 1000 where the screen holds it with the frame, else what the screen leaves.
      const expected = [Math.min(1600, screen.width - left - right), Math.min(1000, screen.height - top - bottom)];

      await startFourSeatTable(page);
      expect(await page.evaluate(() => [innerWidth, innerHeight], null)).toEqual(expected);
      await photograph('table-4-seats');
      expect(await page.evaluate(ownSideCut, null)).toEqual([]);
      expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);
      expect(await page.evaluate(ownCommanderProblems, null)).toEqual([]);

      await page.click('button[aria-label="Leave game"]');
      await page.click(await buttonByText(page, 'Leave table'));
      await page.waitFor('nav[aria-label="Quillmere navigation"]');
      await enterStoredDuel(page);
      await photograph('table-2-seats');
      expect(await page.evaluate(ownSideCut, null)).toEqual([]);
    },
  );
});
