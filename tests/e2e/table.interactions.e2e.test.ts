import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolations } from './axe';
import { launchChromium, type BrowserSession } from './support';
import { arrowTear, buttonUnderArrow, growPanels, ownBoardProblems, spotForArrowAcrossPanel } from './tableFit';
import { buildTableHarness, serveTableHarness, type HarnessServer } from './tableHarness';

// The table's pointer gestures, menus, zone viewer and dialogs with real mouse input.

const shots = path.resolve(import.meta.dirname, '../../build/screenshots');

interface Point {
  x: number;
  y: number;
}

async function openTable(
  session: BrowserSession,
  url: string,
  width: number,
  height: number,
  seats = 4,
): Promise<Page> {
  const page = await session.browser.newPage({ viewport: { width, height } });
  await page.route('https://**', (route) => route.abort());
  await page.goto(seats === 2 ? `${url}?seats=2` : url);
  await page.getByRole('main', { name: seats === 2 ? 'Cube tabletop' : 'Commander tabletop' }).waitFor();
  await page.getByRole('button', { name: 'Draw opening hand' }).click();
  return page;
}

const centre = async (locator: Locator): Promise<Point> => {
  const box = (await locator.boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
};

/** A press, a move past the threshold and a release, all through the page's mouse. */
async function drag(page: Page, from: Point, to: Point, button: 'left' | 'right' = 'left') {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button });
  await page.mouse.move(from.x + 8, from.y + 8, { steps: 2 });
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up({ button });
}

async function rightClick(page: Page, at: Point) {
  await page.mouse.move(at.x, at.y);
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
}

const shell = (page: Page, id: string) => page.locator(`.commander-card-shell[data-card-id="${id}"]`);
const battlefield = (page: Page) => page.locator('.commander-battlefield--own');
const PERMANENT = /^(Forest|Island|Grizzly Bears)$/;

/** The id of a hand card that goes to the battlefield when dropped there (not a spell cast through the stack). */
async function handPermanent(page: Page): Promise<string> {
  const hand = page.locator('.hand-row').getByRole('button', { name: PERMANENT });
  if ((await hand.count()) === 0) await page.locator('.commander-board--own .zone-pile--library').click();
  return (await hand.first().getAttribute('data-card-id'))!;
}

/** Drags a hand permanent, grabbed at its centre, to a point; returns its id. */
async function playTo(page: Page, to: Point): Promise<string> {
  const id = await handPermanent(page);
  await drag(page, await centre(shell(page, id)), to);
  await battlefield(page).locator(`[data-card-id="${id}"]`).waitFor();
  return id;
}

/** A point of the own battlefield in fractions of its size. */
async function fieldPoint(page: Page, fx: number, fy: number): Promise<Point> {
  const b = (await battlefield(page).boundingBox())!;
  return { x: b.x + b.width * fx, y: b.y + b.height * fy };
}

async function libraryCount(page: Page): Promise<number> {
  return Number(await page.locator('.commander-board--own .zone-pile--library .zone-pile__count').textContent());
}

async function openTools(page: Page) {
  const more = page.locator('.table-tools__more');
  if (!(await more.evaluate((el) => (el as HTMLDetailsElement).open)))
    await page.getByText('Table tools', { exact: true }).click();
}

/** Opens a dialog, enters values, confirms and returns the refusal shown, leaving the dialog closed. */
async function refusal(page: Page, open: () => Promise<void>, values: Record<string, string>): Promise<string> {
  await open();
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  for (const [label, value] of Object.entries(values)) await dialog.getByLabel(label, { exact: true }).fill(value);
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  const text = (await dialog.getByRole('alert').textContent()) ?? '';
  await expect(dialog.isVisible()).resolves.toBe(true);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  return text;
}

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

describe('table interactions in Chromium', () => {
  let page: Page;

  beforeAll(async () => {
    page = await openTable(chromium, server.url, 1600, 1000);
  });
  afterAll(() => page?.close());

  it('pins a card on a short press instead of dragging it', async () => {
    const card = shell(page, await handPermanent(page));
    const before = await centre(card);
    await page.mouse.move(before.x, before.y);
    await page.mouse.down();
    await page.mouse.move(before.x + 2, before.y + 1);
    await page.mouse.up();
    await page.getByRole('button', { name: 'Unpin preview' }).waitFor();
    expect(await centre(card)).toEqual(before);
    await expect(card.evaluate((el) => el.closest('.hand-row') !== null)).resolves.toBe(true);
    await page.getByRole('button', { name: 'Unpin preview' }).click();
  });

  it('drops a hand card with its centre on the point, and holds a drop near the edge half a card inside', async () => {
    const target = await fieldPoint(page, 0.3, 0.4);
    const id = await playTo(page, target);
    const placed = await centre(shell(page, id));
    expect(placed.x).toBeCloseTo(target.x, 0);
    expect(placed.y).toBeCloseTo(target.y, 0);

    // Held by the card as the battlefield draws it, which is larger than in the hand: whole inside.
    const edgeId = await handPermanent(page);
    const b = (await battlefield(page).boundingBox())!;
    await drag(page, await centre(shell(page, edgeId)), { x: b.x + b.width - 2, y: b.y + b.height / 2 });
    await battlefield(page).locator(`[data-card-id="${edgeId}"]`).waitFor();
    const edge = await centre(shell(page, edgeId));
    const placedWidth = (await shell(page, edgeId).boundingBox())!.width;
    const inner = b.x + b.width - 1; // inside the battlefield's 1 px border
    expect(edge.x).toBeCloseTo(inner - placedWidth / 2, 0);
  });

  it('leaves no page text selected after a hand card is dragged over the labels to a pile, and the chat still selects', async () => {
    const id = (await page.locator('.hand-row [data-card-id]').first().getAttribute('data-card-id'))!;
    const pile = page.locator('.commander-board--own .zone-pile--graveyard');
    // A word already selected on the page stays so in Chromium through a press on a card; WebKit
    // starts one at the press itself. Either way the drop must leave none.
    await page.locator('.player-hud__name').first().dblclick();
    expect(await page.evaluate(() => getSelection()?.toString() ?? '')).not.toBe('');
    // Down the hand, across the zone labels, and onto the pile.
    const from = await centre(shell(page, id));
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 8, from.y + 8, { steps: 2 });
    const to = await centre(pile);
    await page.mouse.move(from.x - 200, to.y + 40, { steps: 8 });
    await page.mouse.move(to.x, to.y, { steps: 8 });
    await page.mouse.up();
    await page.locator(`.hand-row [data-card-id="${id}"]`).waitFor({ state: 'detached' });
    expect(await page.evaluate(() => getSelection()?.toString() ?? '')).toBe('');

    const chat = page.getByRole('textbox', { name: 'Game chat message' });
    await chat.fill('still selectable');
    await chat.selectText();
    expect(await chat.evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd])).toEqual([0, 16]);
    await chat.fill('');
  });

  it('selects two of three cards with the rubber band and moves both with one drag', async () => {
    // A clean row of three cards across the middle.
    const cards = battlefield(page).locator('.commander-card-shell');
    for (let left = await cards.count(); left > 0; left -= 1) {
      await rightClick(page, await centre(cards.first()));
      await page.locator('.card-context-menu').getByRole('button', { name: 'Move to hand' }).click();
      await expect.poll(() => cards.count()).toBe(left - 1);
    }
    await expect(battlefield(page).locator('.commander-card-shell').count()).resolves.toBe(0);
    const ids = [];
    for (const fx of [0.2, 0.45, 0.8]) ids.push(await playTo(page, await fieldPoint(page, fx, 0.5)));
    const [a, b, c] = await Promise.all(ids.map((id) => centre(shell(page, id))));

    const start = await fieldPoint(page, 0.02, 0.05);
    const middle = { x: (b.x + c.x) / 2, y: (await fieldPoint(page, 0, 0.95)).y };
    await drag(page, start, middle);
    await battlefield(page).getByRole('status').filter({ hasText: '2 cards selected' }).waitFor();
    expect(
      await page
        .locator('.commander-battlefield--own .commander-card-shell.selected')
        .evaluateAll((els) => els.map((el) => el.getAttribute('data-card-id'))),
    ).toEqual(ids.slice(0, 2));

    await drag(page, a, { x: a.x + 40, y: a.y - 30 });
    await expect.poll(async () => (await centre(shell(page, ids[0]))).x).toBeCloseTo(a.x + 40, 0);
    const [a2, b2, c2] = await Promise.all(ids.map((id) => centre(shell(page, id))));
    expect([a2.x - a.x, a2.y - a.y]).toEqual([expect.closeTo(40, 0), expect.closeTo(-30, 0)]);
    expect([b2.x - b.x, b2.y - b.y]).toEqual([expect.closeTo(40, 0), expect.closeTo(-30, 0)]);
    expect(c2).toEqual(c);
    await expect(battlefield(page).getByRole('status').count()).resolves.toBe(0);
  });

  it('draws one arrow from a card to a player panel with the right button and removes it with a right-click', async () => {
    const card = battlefield(page).locator('.commander-card-shell').last();
    const panel = page.locator('[data-player-target="bot-1"]');
    await drag(page, await centre(card), await centre(panel), 'right');
    // Drawn once the ends are measured, in the next frame.
    await expect.poll(() => page.locator('.table-arrow__line').count()).toBe(1);
    await expect(page.locator('.card-context-menu').count()).resolves.toBe(0);

    const onArrow = await page.locator('.table-arrow__line').evaluate((el) => {
      const path = el as SVGPathElement;
      const p = path.getPointAtLength(path.getTotalLength() / 2);
      return { x: p.x, y: p.y };
    });
    await rightClick(page, onArrow);
    await expect.poll(() => page.locator('.table-arrow__line').count()).toBe(0);
    await expect(page.locator('.card-context-menu').count()).resolves.toBe(0);

    // Without moving, the right button opens the card menu on release; Escape closes it. The menu
    // guard that follows a drawn arrow (180 ms) must have run out first, as a person's hand would.
    await page.waitForTimeout(250);
    await rightClick(page, await centre(card));
    await page.locator('.card-context-menu').waitFor();
    await page.keyboard.press('Escape');
    await expect(page.locator('.card-context-menu').count()).resolves.toBe(0);
  });

  it('draws a gold line from an attached card to its parent until it is unattached', async () => {
    const cards = battlefield(page).locator('.commander-card-shell');
    const [childId, parentId] = await cards.evaluateAll((els) =>
      els.slice(-2).map((el) => el.getAttribute('data-card-id')!),
    );
    await rightClick(page, await centre(shell(page, childId)));
    await page.locator('.card-context-menu').getByRole('button', { name: 'Attach to…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Attach card' });
    await dialog.getByLabel('Attach to').selectOption(parentId);
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await expect.poll(() => page.locator(`#attachment-${childId}`).count()).toBe(1);
    // The attached card sits under its parent, a little below and to the right: its corner shows.
    const child = (await shell(page, childId).boundingBox())!;
    await rightClick(page, { x: child.x + child.width - 4, y: child.y + child.height - 4 });
    await page.locator('.card-context-menu').getByRole('button', { name: 'Unattach' }).click();
    await expect.poll(() => page.locator(`#attachment-${childId}`).count()).toBe(0);
  });

  it('shows the top cards of the library in the zone viewer', async () => {
    await openTools(page);
    await page.getByRole('button', { name: 'Look / Scry X' }).click();
    const dialog = page.getByRole('dialog', { name: 'Look at top cards' });
    await dialog.getByLabel('Number of cards').fill('3');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    const viewer = page.getByRole('region', { name: 'Library cards' });
    await expect(viewer.getByRole('heading').textContent()).resolves.toBe('Top 3 · Library');
    await expect(viewer.textContent()).resolves.toContain('3 cards · drag or right-click any card');
    await expect(viewer.locator('.commander-card-shell').count()).resolves.toBe(3);
    // A card drawn from the top leaves the view.
    await page.locator('.commander-board--own .zone-pile--library').click();
    await expect.poll(() => viewer.locator('.commander-card-shell').count()).toBe(2);
    await viewer.getByRole('button', { name: 'Close zone viewer' }).click();
    await expect(viewer.count()).resolves.toBe(0);
  });

  it('refuses each dialog input with its text', async () => {
    await openTools(page);
    const library = await libraryCount(page);
    const hand = await page.locator('.hand-row .commander-card-shell').count();
    const tool = (name: string) => () => page.getByRole('button', { name, exact: true }).click();
    expect(await refusal(page, tool('Draw X'), { 'Number of cards': '0' })).toBe(
      `Number of cards must be between 1 and ${library}.`,
    );
    expect(await refusal(page, tool('Mill X'), { 'Number of cards': String(library + 1) })).toBe(
      `Number of cards must be between 1 and ${library}.`,
    );
    expect(await refusal(page, tool('Look / Scry X'), { 'Number of cards': 'many' })).toBe(
      `Number of cards must be between 1 and ${library}.`,
    );
    expect(await refusal(page, tool('Mulligan'), { 'New hand size': '0' })).toBe(
      `New hand size must be between 1 and ${library + hand}.`,
    );
    expect(await refusal(page, tool('Create token'), { 'Token name': ' ' })).toBe('Token name is required.');
    expect(await refusal(page, tool('Create token'), { Amount: '0' })).toBe('Amount must be between 1 and 20.');
    expect(await refusal(page, tool('Roll die'), { 'Number of sides': '1' })).toBe(
      'Number of sides must be between 2 and 1000.',
    );

    const library$ = page.locator('.commander-board--own .zone-pile--library');
    const zoneItem = (name: string) => async () => {
      await rightClick(page, await centre(library$));
      await page.getByRole('region', { name: 'Library actions' }).getByRole('button', { name }).click();
    };
    expect(await refusal(page, zoneItem('Draw X'), { 'Number of cards': '101' })).toBe(
      'Number of cards must be between 1 and 100.',
    );
    expect(await refusal(page, zoneItem('Mill X'), { 'Number of cards': '0' })).toBe(
      'Number of cards must be between 1 and 100.',
    );

    // A 2/2 token has power and toughness, so its menu offers every card dialog.
    await tool('Create token')();
    const create = page.getByRole('dialog', { name: 'Create token' });
    await create.getByLabel('Token name').fill('Bear');
    await create.getByLabel('Power / toughness').fill('2 / 2');
    await create.getByRole('button', { name: 'Confirm' }).click();
    const token = battlefield(page).getByRole('button', { name: 'Bear', exact: true });
    await token.waitFor();
    const cardItem = (name: string) => async () => {
      await rightClick(page, await centre(token));
      await page.getByRole('region', { name: 'Bear actions' }).getByRole('button', { name, exact: true }).click();
    };
    expect(await refusal(page, cardItem('Add triggered ability to stack…'), { 'Ability description': '' })).toBe(
      'Ability description is required.',
    );
    expect(await refusal(page, cardItem('Set power / toughness…'), { 'Displayed power': 'x' })).toBe(
      'Displayed power must be between −∞ and +∞.',
    );
    expect(await refusal(page, cardItem('Set named counter…'), { Amount: '-1' })).toBe(
      'Amount must be between 0 and +∞.',
    );
    expect(await refusal(page, cardItem('Set +1/+1 counters…'), { Amount: '-1' })).toBe(
      'Amount must be between 0 and +∞.',
    );

    // Whole numbers are rounded down: 2.7 counters on the token make it 4/4.
    await cardItem('Set +1/+1 counters…')();
    await page.getByRole('dialog').getByLabel('Amount').fill('2.7');
    await page.getByRole('dialog').getByRole('button', { name: 'Confirm' }).click();
    await expect.poll(() => token.locator('.card-mark--pt').textContent()).toBe('4/4');

    // The choice dialogs always hold a valid value: giving control moves the token to Mira Vale's battlefield.
    await cardItem('Give control to…')();
    await page
      .getByRole('dialog', { name: 'Give control' })
      .getByLabel('New controller')
      .selectOption({ label: 'Mira Vale' });
    await page.getByRole('dialog').getByRole('button', { name: 'Confirm' }).click();
    await page
      .getByRole('region', { name: 'Mira Vale battlefield' })
      .getByRole('button', { name: 'Bear', exact: true })
      .waitFor();
  });
});

describe.each([
  { width: 1280, height: 800 },
  { width: 1600, height: 1000 },
])('table menus, dialog and zone viewer at $width x $height', ({ width, height }) => {
  let page: Page;

  beforeAll(async () => {
    page = await openTable(chromium, server.url, width, height);
    await playTo(page, await fieldPoint(page, 0.5, 0.5));
    await page.locator('.hand-row .commander-card-shell').first().waitFor();
  });
  afterAll(() => page?.close());

  /** Every child of the open layer stays inside it, and the layer inside the window. */
  const overflow = (selector: string) =>
    page.evaluate((sel) => {
      const out: string[] = [];
      const layer = document.querySelector(sel)!;
      const outer = layer.getBoundingClientRect();
      if (outer.left < 0 || outer.top < 0 || outer.right > innerWidth || outer.bottom > innerHeight)
        out.push(`${sel} leaves the window`);
      for (const el of layer.querySelectorAll('button, span, strong, h2, p, label, input, select, textarea')) {
        const r = el.getBoundingClientRect();
        if (r.width === 0 || el.closest('.visually-hidden')) continue;
        if (r.left < outer.left - 0.5 || r.right > outer.right + 0.5) out.push(`${el.textContent} overflows ${sel}`);
        if (
          el.scrollWidth > el.clientWidth + 1 &&
          getComputedStyle(el).overflowX === 'visible' &&
          el.tagName !== 'SPAN'
        )
          out.push(`${el.textContent} is cut`);
      }
      return out;
    }, selector);

  it('opens the card menu at the bottom right corner inside the window', async () => {
    const card = battlefield(page).locator('.commander-card-shell').first();
    const at = await centre(card);
    await rightClick(page, at);
    const menu = page.locator('.card-context-menu');
    await menu.waitFor();
    expect(await overflow('.card-context-menu')).toEqual([]);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `card-menu-${width}x${height}.png`) });
    await page.keyboard.press('Escape');

    // Placed from the corner: 250 px from the right edge, 440 px above the bottom.
    await page.evaluate(() => {
      const card = document.querySelector('.commander-battlefield--own .commander-card-shell')!;
      const init = { bubbles: true, button: 2, clientX: innerWidth - 1, clientY: innerHeight - 1, pointerId: 9 };
      card.dispatchEvent(new PointerEvent('pointerdown', init));
      card.dispatchEvent(new PointerEvent('pointerup', init));
    });
    const box = (await menu.boundingBox())!;
    expect(box.x).toBe(width - 250);
    expect(box.y).toBe(height - 440);
    await page.keyboard.press('Escape');
  });

  it('opens the zone menu of the library', async () => {
    await rightClick(page, await centre(page.locator('.commander-board--own .zone-pile--library')));
    await page.getByRole('region', { name: 'Library actions' }).waitFor();
    expect(await overflow('.zone-context-menu')).toEqual([]);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `zone-menu-${width}x${height}.png`) });
    await page.keyboard.press('Escape');
  });

  it('shows a dialog with its refusal', async () => {
    await openTools(page);
    await page.getByRole('button', { name: 'Create token', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Create token' });
    await dialog.getByLabel('Amount').fill('0');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await dialog.getByRole('alert').waitFor();
    expect(await overflow('.game-prompt')).toEqual([]);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `dialog-${width}x${height}.png`) });
    await page.keyboard.press('Escape');
  });

  it('shows the zone viewer beside the sidebar', async () => {
    await rightClick(page, await centre(page.locator('.commander-board--own .zone-pile--library')));
    await page.getByRole('region', { name: 'Library actions' }).getByRole('button', { name: 'View library' }).click();
    const viewer = page.getByRole('region', { name: 'Library cards' });
    await viewer.waitFor();
    expect(await overflow('.zone-browser')).toEqual([]);
    const [v, side] = await Promise.all([viewer.boundingBox(), page.locator('.commander-sidebar').boundingBox()]);
    expect(v!.x + v!.width).toBeLessThanOrEqual(side!.x);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `zone-viewer-${width}x${height}.png`) });
    await page.keyboard.press('Escape');
    await expect(viewer.count()).resolves.toBe(0);
  });
});

describe('thirty lands stacked on the own battlefield', () => {
  let page: Page;

  beforeAll(async () => {
    page = await openTable(chromium, server.url, 1280, 800);
    await page.getByRole('button', { name: 'Draw X' }).click();
    const dialog = page.getByRole('dialog', { name: 'Draw cards' });
    await dialog.getByLabel('Number of cards').fill('80');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    // A double-click plays each land to one of five places in the middle, each over the last.
    const lands = page.locator('.hand-row').getByRole('button', { name: /^(Forest|Island)$/ });
    for (let played = 0; played < 30; played += 1) {
      // A long hand overlaps its cards: each is reached on the strip of it that shows.
      await lands.first().dblclick({ position: { x: 8, y: 40 } });
      await battlefield(page).locator('.commander-card-shell').nth(played).waitFor();
    }
  }, 120_000);
  afterAll(() => page?.close());

  it('keeps a long game log reachable by keyboard', async () => {
    const chat = page.getByRole('textbox', { name: 'Game chat message' });
    for (let n = 1; n <= 30; n += 1) {
      await chat.fill(`Message ${n} to the table`);
      await chat.press('Enter');
    }
    const log = page.getByRole('list', { name: 'Game log entries' });
    await log.getByText('Message 30 to the table').waitFor();
    expect(await log.evaluate((el) => el.scrollHeight > el.clientHeight)).toBe(true);
    expect(await seriousViolations(page)).toEqual([]);
    await log.focus();
    await page.keyboard.press('End');
    await expect.poll(() => log.evaluate((el) => el.scrollTop)).toBeGreaterThan(0);
  });

  it('taps the card drawn under the pointer on each real double-click', async () => {
    const field = (await battlefield(page).boundingBox())!;
    const tappedIds = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('.commander-battlefield--own .commander-card-shell.tapped')].map((el) =>
          el.getAttribute('data-card-id'),
        ),
      );
    // Points over the stack: its middle and the middles of the five places.
    const points = [0.5, 0.42, 0.46, 0.5, 0.54, 0.58, 0.5].map((fx) => ({
      x: field.x + field.width * fx,
      y: field.y + field.height * 0.52,
    }));
    for (const at of [...points, ...points]) {
      await page.mouse.move(at.x, at.y);
      // The card on top at the point once the pointer rests there (a hovered card may be raised).
      const drawn = await page.evaluate(
        ({ x, y }) =>
          new Promise<string | null>((resolve) =>
            requestAnimationFrame(() =>
              requestAnimationFrame(() =>
                resolve(
                  document.elementFromPoint(x, y)?.closest('[data-card-id]')?.getAttribute('data-card-id') ?? null,
                ),
              ),
            ),
          ),
        at,
      );
      expect(drawn).not.toBeNull();
      const before = await tappedIds();
      await page.mouse.dblclick(at.x, at.y);
      const flipped = (ids: (string | null)[]) =>
        (ids.includes(drawn) ? ids.filter((id) => id !== drawn) : [...ids, drawn]).sort();
      await expect.poll(async () => (await tappedIds()).sort()).toEqual(flipped(before));
    }
  });
});

/** Waits two frames, so that whatever a change of size moves has been laid out and drawn. */
const settle = (page: Page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

describe.each([{ seats: 4 }, { seats: 2 }])('the own board of a $seats-seat table', ({ seats }) => {
  let page: Page;

  beforeAll(async () => {
    page = await openTable(chromium, server.url, 1280, 800, seats);
  });
  afterAll(() => page?.close());

  /** Drops a hand permanent just inside a corner of the own battlefield. */
  const dropAtCorner = async (fx: 0 | 1, fy: 0 | 1) => {
    const b = (await battlefield(page).boundingBox())!;
    await playTo(page, { x: b.x + (fx ? b.width - 4 : 4), y: b.y + (fy ? b.height - 4 : 4) });
  };

  it('shows every card of the hand, the zones and the corners whole at 1280 x 800 and after a resize from 1600 x 1000', async () => {
    // The opening hand of seven, each card at least partly shown and the last one whole.
    await expect(page.locator('.hand-row .commander-card-shell').count()).resolves.toBe(7);
    expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `own-board-${seats}-seats-opening-1280x800.png`) });

    // A named card on the graveyard, whose name is its face, and cards dropped into two corners.
    const spell = page.locator('.hand-row').getByRole('button', { name: /^(Divination|Grizzly Bears)$/ });
    if ((await spell.count()) === 0) await page.locator('.commander-board--own .zone-pile--library').click();
    await rightClick(page, await centre(spell.first()));
    await page.locator('.card-context-menu').getByRole('button', { name: 'Graveyard / Sacrifice' }).click();
    await page.locator('.commander-board--own .zone-pile--graveyard .zone-pile__name').waitFor();
    await dropAtCorner(1, 1);
    await dropAtCorner(0, 0);
    expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);

    // Cards dropped into the other corners of a larger window stay whole when it shrinks.
    await page.setViewportSize({ width: 1600, height: 1000 });
    await settle(page);
    await dropAtCorner(1, 0);
    await dropAtCorner(0, 1);
    expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `own-board-${seats}-seats-1600x1000.png`) });
    await page.setViewportSize({ width: 1280, height: 800 });
    await settle(page);
    expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);
    await page.screenshot({ path: path.join(shots, `own-board-${seats}-seats-1280x800.png`) });
  });

  it('keeps a long hand reachable: every card partly shown and the row scrolling to the last', async () => {
    await page.getByRole('button', { name: 'Draw X' }).click();
    const dialog = page.getByRole('dialog', { name: 'Draw cards' });
    await dialog.getByLabel('Number of cards').fill('30');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    const row = page.locator('.hand-row__cards');
    await expect.poll(() => row.evaluate((el) => el.scrollWidth > el.clientWidth)).toBe(true);
    expect(await page.evaluate(ownBoardProblems, null)).toEqual([]);
    // The last card is reached by scrolling and is then whole.
    await row.evaluate((el) => el.scrollTo({ left: el.scrollWidth }));
    const last = (await row.locator('.commander-card-shell').last().boundingBox())!;
    const rowBox = (await row.boundingBox())!;
    expect(last.x + last.width).toBeLessThanOrEqual(rowBox.x + rowBox.width + 0.5);
  });
});

describe.each([
  { width: 1280, height: 800 },
  { width: 1600, height: 1000 },
])('an arrow over the controls at $width x $height', ({ width, height }) => {
  let page: Page;

  beforeAll(async () => {
    page = await openTable(chromium, server.url, width, height);
  });
  afterAll(() => page?.close());

  it('lets a click through to the control under it, takes its own right-click, and follows a change of size', async () => {
    // An arrow from a card on the own battlefield to a player across the table that crosses a button
    // of the own player panel.
    const to = '[data-player-target="bot-2"]';
    const spot = await page.evaluate(spotForArrowAcrossPanel, { to });
    expect(spot, 'no arrow to Orin crosses the own panel').not.toBeNull();
    const id = await playTo(page, spot!);
    const from = `.commander-battlefield--own [data-card-id="${id}"]`;
    await drag(page, await centre(page.locator(from)), await centre(page.locator(to)), 'right');
    await expect.poll(() => page.locator('.table-arrow__line').count()).toBe(1);

    const over = (await page.evaluate(buttonUnderArrow))!;
    expect(over).toMatchObject({ reached: true });
    const panel = page.locator('.commander-board--own .player-hud');
    const before = await panel.textContent();
    await page.mouse.click(over.x, over.y);
    await expect.poll(() => panel.textContent(), `a click on "${over.button}" under the arrow`).not.toBe(before);
    const after = await panel.textContent();
    // The pointer resting on the arrow lightens it, and the arrow stays.
    await expect(page.locator('.table-arrow__line.is-hovered').count()).resolves.toBe(1);
    await page.screenshot({ path: path.join(shots, `arrow-over-controls-${width}x${height}.png`) });

    // A change of the window's size moves the ends; the arrow is measured again and drawn whole.
    const other = width === 1280 ? { width: 1600, height: 1000 } : { width: 1280, height: 800 };
    for (const size of [other, { width, height }]) {
      await page.setViewportSize(size);
      await settle(page);
      expect(await page.evaluate(arrowTear, { from, to })).toBeLessThan(1);
    }

    // So does a change of an area's size with the window unchanged (here the panels grow by 16 px,
    // as when a scroll bar or a late font moves the boards).
    for (const grow of [true, false]) {
      await page.evaluate(growPanels, grow);
      await settle(page);
      expect(await page.evaluate(arrowTear, { from, to })).toBeLessThan(1);
    }

    // The right button on the arrow removes it, and the button under it is left alone.
    await rightClick(page, (await page.evaluate(buttonUnderArrow))!);
    await expect.poll(() => page.locator('.table-arrow__line').count()).toBe(0);
    await expect(panel.textContent()).resolves.toBe(after);
    await expect(page.locator('.card-context-menu').count()).resolves.toBe(0);
  });
});
