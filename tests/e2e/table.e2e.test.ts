import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolations } from './axe';
import { brokenImages, manaBadgeNames } from './screens';
import { expectQuadrants } from './tableBoards';
import { ownBoardProblems, ownCommanderProblems, ownSideCut } from './tableFit';
import { launchChromium, type BrowserSession } from './support';
import { buildTableHarness, serveTableHarness, type HarnessServer } from './tableHarness';

const shots = path.resolve(import.meta.dirname, '../../build/screenshots');

const SIZES = [
  { width: 1600, height: 1000, own: 74, hand: 64 },
  { width: 1280, height: 800, own: 70, hand: 62 },
];

async function openTable(
  session: BrowserSession,
  url: string,
  width: number,
  height: number,
  name = 'Commander tabletop',
): Promise<Page> {
  const page = await session.browser.newPage({ viewport: { width, height } });
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // Mana symbols come from the card-data service, which the tests do not reach.
  await page.route('https://**', (route) => route.abort());
  await page.goto(url);
  await page.getByRole('main', { name }).waitFor();
  expect(errors).toEqual([]);
  return page;
}

// What a window fitted to a small laptop's screen leaves the page: 1280 x 800 and 1366 x 768 less a
// title bar, the same with panels along the screen's edges, and the lowest height the layouts serve.
const SMALL_SCREENS = [
  { width: 1278, height: 775 },
  { width: 1364, height: 743 },
  { width: 1364, height: 688 },
  { width: 1278, height: 600 },
];

const box = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())!;

describe('the table board in Chromium', () => {
  let server: HarnessServer;
  let chromium: BrowserSession;

  beforeAll(async () => {
    buildTableHarness();
    server = await serveTableHarness();
    chromium = await launchChromium();
  }, 120_000);
  afterAll(async () => {
    await chromium?.close();
    await server?.stop();
  });

  it.each(SIZES)('plays a local four-seat game at $width x $height', async ({ width, height, own, hand }) => {
    const page = await openTable(chromium, server.url, width, height);

    // Boards in their quadrants: three opponents in seat order, then the own board at bottom right.
    const boards = page.locator('.commander-table > .commander-board');
    await expect(boards.count()).resolves.toBe(4);
    const labels = await boards.evaluateAll((els) => els.map((el) => el.getAttribute('aria-label')));
    expect(labels).toEqual(['Mira Vale battlefield', 'Orin battlefield', 'Nia battlefield', 'Your battlefield']);
    const rects = await boards.evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON() as DOMRect));
    expectQuadrants(rects, { width, height });

    // The card service is out of reach: every seat's mana symbols are drawn as lettered badges.
    const badges = await manaBadgeNames(page, '.mana-pool__entry');
    expect(badges).toContain('G green mana');
    const named = { W: 'white', U: 'blue', B: 'black', R: 'red', G: 'green', C: 'colorless' } as Record<string, string>;
    expect(badges.filter((b) => b !== `${b[0]} ${named[b[0]]} mana`)).toEqual([]);
    expect(await brokenImages(page)).toEqual([]);

    // Opening hand of seven.
    await page.getByRole('button', { name: 'Draw opening hand' }).click();
    await expect(page.locator('.hand-row .commander-card-shell').count()).resolves.toBe(7);
    await expect(page.getByRole('button', { name: 'Draw opening hand' }).count()).resolves.toBe(0);
    const handCard = await box(page, '.hand-row .commander-card-shell');
    expect(handCard.width).toBeCloseTo(hand, 0);
    expect(handCard.height).toBeCloseTo(hand * 1.4, 0);

    // Playing a Forest puts it on the battlefield; tapping it adds green mana.
    await page.locator('.hand-row').getByRole('button', { name: 'Forest', exact: true }).first().dblclick();
    const forest = page.locator('.commander-battlefield--own').getByRole('button', { name: 'Forest', exact: true });
    await forest.waitFor();
    const ownCard = await box(page, '.commander-battlefield--own .commander-card-shell');
    expect(ownCard.width).toBeCloseTo(own, 0);
    const green = page.locator('.commander-board--own [data-mana-color="G"] .mana-pool__amount');
    await expect(green.textContent()).resolves.toBe('0');
    await forest.dblclick();
    await page
      .locator('.commander-battlefield--own')
      .getByRole('button', { name: 'Forest, tapped', exact: true })
      .waitFor();
    await expect(green.textContent()).resolves.toBe('1');
    const tapped = await box(page, '.commander-battlefield--own .commander-card-shell.tapped');
    expect(tapped.width).toBeCloseTo(own * 1.4, 0); // turned on its side

    // A reviewed spell goes through the stack: the tray shows it and the resolution panel lists it.
    const spell = page.locator('.hand-row').getByRole('button', { name: 'Divination', exact: true }).first();
    if ((await spell.count()) === 0) await page.locator('.commander-board--own .zone-pile--library').click();
    await page.locator('.hand-row').getByRole('button', { name: 'Divination', exact: true }).first().dblclick();
    await page.locator('.stack-tray').getByRole('button', { name: 'Divination', exact: true }).waitFor();
    await expect(page.locator('.stack-tray__label').textContent()).resolves.toBe('Stack 1');
    const stackCard = await box(page, '.stack-tray .commander-card-shell');
    expect([stackCard.width, stackCard.height]).toEqual([45, 63]);
    const panel = page.getByRole('region', { name: 'Resolution order' });
    await expect(panel.textContent()).resolves.toContain('You · Automatic after priority');
    await expect(panel.textContent()).resolves.toContain('You has priority');
    await expect(page.getByRole('button', { name: 'Pass priority' }).isEnabled()).resolves.toBe(true);
    await expect(page.getByRole('button', { name: 'main 1' }).isDisabled()).resolves.toBe(true);

    // Nothing spills out of its board, and the screen does not scroll.
    const spills = await page.evaluate(() => {
      const out: string[] = [];
      for (const board of document.querySelectorAll('.commander-board')) {
        const outer = board.getBoundingClientRect();
        for (const el of board.querySelectorAll(
          '.player-hud, .zone-pile, .command-zone > *, .hand-row, .commander-battlefield',
        )) {
          const r = el.getBoundingClientRect();
          if (
            r.left < outer.left - 0.5 ||
            r.right > outer.right + 0.5 ||
            r.top < outer.top - 0.5 ||
            r.bottom > outer.bottom + 0.5
          ) {
            out.push(
              `${board.getAttribute('aria-label')}: ${el.className} ${JSON.stringify(r.toJSON())} in ${JSON.stringify(outer.toJSON())}`,
            );
          }
        }
      }
      const doc = document.documentElement;
      if (doc.scrollWidth > doc.clientWidth || doc.scrollHeight > doc.clientHeight) out.push('the page scrolls');
      return out;
    });
    expect(spills).toEqual([]);
    expect(await page.evaluate(ownCommanderProblems)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `table-${width}x${height}.png`) });
    expect(await seriousViolations(page)).toEqual([]);

    // Leaving a local four-seat table, which is kept nowhere, asks first; it then goes back through
    // the leave callback.
    await page.getByRole('button', { name: 'Leave game' }).click();
    await page.getByRole('dialog', { name: 'Leave this game?' }).getByRole('button', { name: 'Leave table' }).click();
    await expect(
      page.evaluate(() => (window as unknown as { __tableHarness: { left: number } }).__tableHarness.left),
    ).resolves.toBe(1);
    await page.close();
  });

  it.each(SIZES)('draws a duel at $width x $height', async ({ width, height }) => {
    const page = await chromium.browser.newPage({ viewport: { width, height } });
    await page.route('https://**', (route) => route.abort());
    await page.goto(`${server.url}?seats=2`);
    const screen = page.getByRole('main', { name: 'Cube tabletop' });
    await screen.waitFor();
    const boards = page.locator('.commander-table > .commander-board');
    await expect(boards.evaluateAll((els) => els.map((el) => el.getAttribute('aria-label')))).resolves.toEqual([
      'Mira Vale battlefield',
      'Your battlefield',
    ]);
    const [theirs, mine] = await boards.evaluateAll((els) =>
      els.map((el) => el.getBoundingClientRect().toJSON() as DOMRect),
    );
    expect(mine.y).toBeGreaterThan(theirs.y + theirs.height - 1);
    expect(mine.height / theirs.height).toBeCloseTo(1.2, 1);
    await expect(page.locator('.commander-damage').count()).resolves.toBe(0);
    await expect(page.locator('.command-zone').count()).resolves.toBe(0);
    await page.getByRole('button', { name: 'Draw opening hand' }).click();
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `duel-${width}x${height}.png`) });
    await page.getByRole('button', { name: 'Back to bracket' }).click();
    await expect(page.evaluate(() => window.__tableHarness.left)).resolves.toBe(1);
    await page.close();
  });

  it.each(SMALL_SCREENS.flatMap((size) => [2, 4].map((seats) => ({ ...size, seats }))))(
    'keeps the whole hand and the chat in reach at $width x $height with $seats seats',
    async ({ width, height, seats }) => {
      const name = seats === 2 ? 'Cube tabletop' : 'Commander tabletop';
      const page = await openTable(chromium, `${server.url}?seats=${seats}`, width, height, name);
      await page.getByRole('button', { name: 'Draw opening hand' }).click();
      await expect(page.locator('.hand-row .commander-card-shell').count()).resolves.toBe(7);
      await page.screenshot({ path: path.join(shots, `table-${seats}-seats-${width}x${height}.png`) });
      expect(await page.evaluate(ownSideCut)).toEqual([]);
      expect(await page.evaluate(ownBoardProblems)).toEqual([]);
      expect(await page.evaluate(ownCommanderProblems)).toEqual([]);
      await page.close();
    },
  );
});
