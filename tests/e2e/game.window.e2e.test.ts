// A local four-seat game in the real window: a deck imported from an exported list, a lobby with
// three bots, the start, the table with its boards in their quadrants, a land tapped for mana, and a
// screenshot of the table at the window's size.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { By, Key, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from 'vitest';
import { ann, register, waitForSignIn } from './journeys';
import { EXPORTED_LIST } from './lobbyJourneys';
import { summarizePng } from './png';
import { expectQuadrants } from './tableBoards';
import { arrowTear, buttonUnderArrow, growPanels, ownBoardProblems, spotForArrowAcrossPanel } from './tableFit';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { dismissCatalogOfferInWindow, literal, windowJourneyDriver } from './windowJourneyDriver';

const shots = path.resolve(import.meta.dirname, '../../build/screenshots');
const waitLimitMs = 15_000;
// Longer than the desktop's double-click time (400 ms by default), so that two double-clicks in a
// row stay two gestures.
const doubleClickGapMs = 600;
const DECK = { name: 'Atraxa Superfriends', commander: "Atraxa, Praetors' Voice" };

/** Steps over WebDriver that find what the user sees: controls by their label or name. */
function steps(driver: WebDriver) {
  const shown = async (xpath: string): Promise<WebElement> => {
    const element = await driver.wait(until.elementLocated(By.xpath(xpath)), waitLimitMs, `nothing matches ${xpath}`);
    await driver.wait(until.elementIsVisible(element), waitLimitMs, `not shown: ${xpath}`);
    return element;
  };
  // A label that wraps its control, or one that names it with `for`.
  const control = (label: string) => {
    const named = `//label[normalize-space(.)=${literal(label)}]`;
    const kinds = 'self::input or self::textarea or self::select';
    return shown(`${named}//*[${kinds}] | //*[${kinds}][@id=${named}/@for]`);
  };
  const buttonPath = (name: string) => `//button[normalize-space(.)=${literal(name)} or @aria-label=${literal(name)}]`;
  /** The accessible name of a card on the table is its visually hidden label. */
  const cardPath = (within: string, name: string) =>
    `//*[contains(concat(' ', @class, ' '), ' ${within} ')]//*[@role='button'][span[@class='visually-hidden'][normalize-space(.)=${literal(name)}]]`;
  return {
    shown,
    button: (name: string) => shown(buttonPath(name)),
    click: async (name: string) => (await shown(buttonPath(name))).click(),
    nav: async (label: string) =>
      (await shown(`//nav[@aria-label='Quillmere navigation']${buttonPath(label)}`)).click(),
    /** Replaces what the field holds, key by key as the user would: select all, erase, type. */
    fill: async (label: string, text: string) => {
      const field = await control(label);
      await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
      await field.sendKeys(Key.BACK_SPACE);
      // The driver types no line ends as characters: a new line is the Enter key, as by hand.
      const lines = text.split(/\r?\n/);
      for (const [index, line] of lines.entries()) {
        await field.sendKeys(...(index === 0 ? [line] : [Key.ENTER, line]));
      }
      // A text area keeps line ends as LF whatever was typed.
      expect(await driver.executeScript('return arguments[0].value;', field)).toBe(text.replace(/\r\n/g, '\n'));
    },
    select: async (label: string, option: string) =>
      (await (await control(label)).findElement(By.xpath(`.//option[normalize-space(.)=${literal(option)}]`))).click(),
    waitForText: (text: string) => shown(`//*[normalize-space(text())=${literal(text)}]`),
    card: (within: string, name: string) => shown(cardPath(within, name)),
    cardCount: async (within: string, name: string) =>
      (await driver.findElements(By.xpath(cardPath(within, name)))).length,
    textOf: (selector: string) =>
      driver.executeScript<string | null>(
        'return document.querySelector(arguments[0])?.textContent ?? null;',
        selector,
      ),
    gone: async (selector: string) => {
      await driver.wait(
        async () => (await driver.findElements(By.css(selector))).length === 0,
        waitLimitMs,
        `still there: ${selector}`,
      );
    },
  };
}

describe('a local game in the real window', () => {
  let realWindow: RealWindow;
  let session: WindowSession;

  beforeAll(async () => {
    // The card service is out of reach, as on a machine without a network: every HTTPS request goes
    // to a closed loopback port.
    realWindow = await startRealWindow({ env: { QM_TEST_HTTPS_PROXY: 'http://127.0.0.1:9' } });
    session = await realWindow.open();
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it('imports a deck, starts a lobby with three bots, taps a land for mana and screenshots the table', async () => {
    const { driver, page } = session;
    const step = steps(driver);
    // What the window showed when a step failed, to look at beside the error.
    onTestFailed(async () => {
      mkdirSync(shots, { recursive: true });
      writeFileSync(path.join(shots, 'window-game-failure.png'), await page.screenshot());
    });
    await page.goto('/');
    // Errors thrown anywhere in the page are kept for the end; the app never leaves this document.
    await page.evaluate(() => {
      const errors: string[] = [];
      (window as unknown as { __e2eErrors: string[] }).__e2eErrors = errors;
      addEventListener('error', (event) => errors.push(event.message));
      addEventListener('unhandledrejection', (event) => errors.push(String(event.reason)));
    }, null);
    await dismissCatalogOfferInWindow(driver);
    const journey = windowJourneyDriver(driver);
    await waitForSignIn(journey);
    await register(journey, ann);

    // The deck, from a list as deck sites export it.
    await step.nav('Decks');
    await step.fill('Deck name', DECK.name);
    await step.fill('Commander', DECK.commander);
    await step.fill('Card list', EXPORTED_LIST);
    await step.click('Import Commander deck');
    await step.shown(
      `//ul[@aria-label='Your decks']//*[contains(@class, 'deck-card__name')][normalize-space(.)=${literal(DECK.name)}]`,
    );
    expect(await step.textOf('.deck-card')).toContain('100 cards');

    // A lobby, three bots, my deck and Ready, then the start.
    await step.nav('Lobbies');
    await step.click('Create Lobby');
    await step.shown("//h1[normalize-space(.)='Create a lobby']");
    await step.fill('Lobby name', 'Friday Four');
    await (await step.shown(`//form//button[@type='submit'][normalize-space(.)='Create Lobby']`)).click();
    await step.shown("//h1[normalize-space(.)='Friday Four']");
    for (let i = 0; i < 3; i += 1) await step.click('Add dev player');
    await step.gone('.lobby-seat--empty');
    await step.waitForText('Commander start requires four occupied seats and every player Ready.');
    await step.select('Your deck', `${DECK.name} — ${DECK.commander}`);
    await step.shown(`//*[contains(@class, 'lobby-seat__deck')][contains(., ${literal(DECK.name)})]`);
    await step.click('Set Ready');
    await step.button('Ready');
    const start = await step.button('Start Game');
    await driver.wait(until.elementIsEnabled(start), waitLimitMs, 'Start Game stays disabled');
    await start.click();

    // The table: the three opponents top left, top right and bottom left, my board bottom right.
    await step.shown("//main[@aria-label='Commander tabletop']");
    const boards = await page.evaluate(
      () =>
        [...document.querySelectorAll('.commander-table > .commander-board')].map((board) => {
          const { x, y, width, height } = board.getBoundingClientRect();
          return { label: board.getAttribute('aria-label'), x, y, width, height };
        }),
      null,
    );
    expect(boards).toHaveLength(4);
    expect(boards[3].label).toBe('Your battlefield');
    expect(
      boards
        .slice(0, 3)
        .map(({ label }) => label)
        .every((label) => label?.endsWith(' battlefield')),
    ).toBe(true);
    expectQuadrants(boards, { width: 1600, height: 1000 });
    expect(
      await page.evaluate(
        () => [...document.querySelectorAll('.player-hud__life .player-hud__value')].map((value) => value.textContent),
        null,
      ),
    ).toEqual(['40', '40', '40', '40']);

    // The opening hand; a basic land from it goes onto the battlefield, and a double-click on it
    // there taps it for its colour of mana. The list has four cards besides its 95 basics, so any
    // seven cards hold a Plains or an Island.
    if ((await driver.findElements(By.css('.hand-row__opening'))).length > 0) {
      await step.click('Draw opening hand');
      await step.gone('.hand-row__opening');
    }
    expect(await step.textOf('.hand-row__count')).toBe('7');
    const land =
      (await step.cardCount('hand-row', 'Plains')) > 0
        ? { name: 'Plains', colour: 'W' }
        : { name: 'Island', colour: 'U' };
    await driver
      .actions()
      .doubleClick(await step.card('hand-row', land.name))
      .perform();
    const played = await step.card('commander-battlefield--own', land.name);
    const pool = `.commander-board--own [data-mana-color="${land.colour}"] .mana-pool__amount`;
    expect(await step.textOf(pool)).toBe('0');
    // A gesture of its own, not clicks three and four after the one on the hand.
    await driver.actions().pause(doubleClickGapMs).doubleClick(played).perform();
    await step.card('commander-battlefield--own', `${land.name}, tapped`);
    expect(await step.textOf(pool)).toBe('1');

    // The table as the window shows it, painted and not blank.
    await page.evaluate(async () => {
      await document.fonts.ready;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    }, null);
    const png = await page.screenshot();
    mkdirSync(shots, { recursive: true });
    writeFileSync(path.join(shots, 'window-table-1600x1000.png'), png);
    const image = summarizePng(png);
    expect({ width: image.width, height: image.height }).toEqual({ width: 1600, height: 1000 });
    expect(image.colours, 'the table looks blank').toBeGreaterThan(16);

    // Every seat's mana symbols are drawn as lettered badges, and no picture is drawn broken.
    const pictures = await page.evaluate(
      () => ({
        entries: document.querySelectorAll('.mana-pool__entry').length,
        badges: [...document.querySelectorAll('.mana-pool .mana-symbol--badge')].map(
          (b) => `${b.textContent} ${b.getAttribute('aria-label')}`,
        ),
        broken: [...document.images]
          .filter((img) => img.complete && img.naturalWidth === 0 && getComputedStyle(img).visibility !== 'hidden')
          .map((img) => img.src),
      }),
      null,
    );
    expect(pictures.badges.length).toBeGreaterThan(0);
    expect(pictures.badges.length).toBe(pictures.entries);
    expect(pictures.badges).toContain(`${land.colour} ${land.colour === 'W' ? 'white' : 'blue'} mana`);
    expect(pictures.broken).toEqual([]);

    // The same table in a window of 1280 x 800.
    await driver.manage().window().setRect({ width: 1280, height: 800 });
    await driver.wait(
      async () => (await page.evaluate(() => innerWidth, null)) === 1280,
      waitLimitMs,
      'the window keeps its width',
    );
    await page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
      null,
    );
    writeFileSync(path.join(shots, 'window-table-1280x800.png'), await page.screenshot());

    expect(await page.evaluate(() => (window as unknown as { __e2eErrors: string[] }).__e2eErrors, null)).toEqual([]);
  }, 120_000);

  it('plays on at the same table when the clock is set back ten minutes', async () => {
    const { driver, page } = session;
    const step = steps(driver);
    // The table of the game above, with its tapped land.
    await step.shown("//main[@aria-label='Commander tabletop']");
    const name = (await step.cardCount('commander-battlefield--own', 'Plains, tapped')) > 0 ? 'Plains' : 'Island';
    const tapped = await step.card('commander-battlefield--own', `${name}, tapped`);
    // The page's clock goes back ten minutes, as a time correction would set it. The table's lobby
    // watch and every action read it from here on.
    await page.evaluate(() => {
      const real = Date.now.bind(Date);
      Date.now = () => real() - 600_000;
    }, null);
    // An action stamps the lobby at once: the land untaps, and the table stays open.
    await driver.actions().pause(doubleClickGapMs).doubleClick(tapped).perform();
    await step.card('commander-battlefield--own', name);
    expect(await driver.findElements(By.xpath("//*[contains(., 'This table is closed.')]"))).toHaveLength(0);
    expect(await page.evaluate(() => (window as unknown as { __e2eErrors: string[] }).__e2eErrors, null)).toEqual([]);
  }, 60_000);

  it('keeps the own board whole, lets a click through an arrow, and redraws the arrow after fullscreen', async () => {
    const { driver, page } = session;
    const step = steps(driver);
    onTestFailed(async () => {
      mkdirSync(shots, { recursive: true });
      writeFileSync(path.join(shots, 'window-table-fit-failure.png'), await page.screenshot());
    });
    const frames = () =>
      page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))), null);
    const resize = async (width: number, height: number) => {
      await driver.manage().window().setRect({ width, height });
      await driver.wait(
        async () => (await page.evaluate(() => [innerWidth, innerHeight], null)).join() === `${width},${height}`,
        waitLimitMs,
        `the window is not ${width} x ${height}`,
      );
      await frames();
    };
    const problems = () => page.evaluate(ownBoardProblems, null);
    const box = (selector: string) =>
      page.evaluate((sel) => {
        const r = document.querySelector(sel)!.getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
      }, selector);
    // Pointer input as the X server delivers it from a mouse, through xdotool at points of the
    // page: WebKitWebDriver's own right button reports its release as the main button's. Where a
    // page point lies on the screen is read back from the page itself, as the window manager may
    // move the window when it changes size.
    const xdotool = (...args: string[]) =>
      execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: realWindow.display }, encoding: 'utf8' });
    await page.evaluate(() => {
      addEventListener(
        'pointermove',
        (e) => ((window as unknown as { __pointer: number[] }).__pointer = [e.clientX, e.clientY]),
        true,
      );
    }, null);
    let offset = { x: 0, y: 0 };
    const findWindow = async () => {
      const id = xdotool('search', '--onlyvisible', '--name', '^Quillmere$').trim().split('\n')[0];
      const geometry = Object.fromEntries(
        xdotool('getwindowgeometry', '--shell', id)
          .trim()
          .split('\n')
          .map((line) => line.split('=')),
      );
      const probe = { x: Number(geometry.X) + 200, y: Number(geometry.Y) + 200 };
      await page.evaluate(() => ((window as unknown as { __pointer: number[] | null }).__pointer = null), null);
      xdotool('mousemove', '--sync', String(probe.x), String(probe.y));
      xdotool('mousemove', '--sync', String(probe.x + 1), String(probe.y + 1));
      let seen: number[] | null = null;
      await driver.wait(
        async () =>
          (seen = await page.evaluate(() => (window as unknown as { __pointer: number[] | null }).__pointer, null)) !==
          null,
        waitLimitMs,
        'the pointer does not reach the page',
      );
      offset = { x: probe.x + 1 - seen![0], y: probe.y + 1 - seen![1] };
    };
    const mouseAt = (p: { x: number; y: number }) =>
      xdotool('mousemove', '--sync', String(offset.x + Math.round(p.x)), String(offset.y + Math.round(p.y)));
    type Button = 'left' | 'right';
    const code = (button: Button) => (button === 'left' ? '1' : '3');
    const click = async (at: { x: number; y: number }, button: Button) => {
      await findWindow();
      mouseAt(at);
      xdotool('click', code(button));
    };
    /** A press, a move past the threshold, a few moves to the end point and a release. */
    const drag = async (from: { x: number; y: number }, to: { x: number; y: number }, button: Button = 'left') => {
      await findWindow();
      mouseAt(from);
      xdotool('mousedown', code(button));
      mouseAt({ x: from.x + 8, y: from.y + 8 });
      for (const f of [0.25, 0.5, 0.75, 1])
        mouseAt({ x: from.x + (to.x - from.x) * f, y: from.y + (to.y - from.y) * f });
      xdotool('mouseup', code(button));
    };
    const handCard = async () => {
      const id = await page.evaluate(
        () => document.querySelector('.hand-row .commander-card-shell')?.getAttribute('data-card-id') ?? null,
        null,
      );
      expect(id, 'the hand is empty').not.toBeNull();
      return id!;
    };
    const centreOf = async (selector: string) => {
      const b = await box(selector);
      return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
    };
    /** Drags the first hand card to a point of the own battlefield and waits until it lies there. */
    const play = async (to: { x: number; y: number }) => {
      const id = await handCard();
      // The first card of an overlapping hand shows its left part.
      const card = await box(`.hand-row [data-card-id="${id}"]`);
      await drag({ x: card.x + 10, y: card.y + card.height / 2 }, to);
      await step.shown(`//*[contains(@class, 'commander-battlefield--own')]//*[@data-card-id=${literal(id)}]`);
      return id;
    };
    const corner = async (fx: 0 | 1, fy: 0 | 1) => {
      const b = await box('.commander-battlefield--own');
      await play({ x: b.x + (fx ? b.width - 5 : 5), y: b.y + (fy ? b.height - 5 : 5) });
    };

    // At 1280 x 800 the hand holds seven again: every card shows, the last one whole.
    await (
      await step.shown("//*[contains(@class, 'commander-board--own')]//*[contains(@class, 'zone-pile--library')]")
    ).click();
    await driver.wait(async () => (await step.textOf('.hand-row__count')) === '7', waitLimitMs, 'no seventh card');
    await frames();
    expect(await problems()).toEqual([]);
    writeFileSync(path.join(shots, 'window-own-board-opening-1280x800.png'), await page.screenshot());

    // A card on the graveyard shows its name on the pile; cards dropped in corners of the larger
    // window stay whole when it shrinks, and so do cards dropped in corners of the smaller one.
    const first = await box(`.hand-row [data-card-id="${await handCard()}"]`);
    await click({ x: first.x + 10, y: first.y + first.height / 2 }, 'right');
    await step.click('Graveyard / Sacrifice');
    await step.shown("//*[contains(@class, 'zone-pile--graveyard')]//*[contains(@class, 'zone-pile__name')]");
    // A hand card carried over the zone labels onto the graveyard leaves no page text selected.
    const carried = await handCard();
    const start = await box(`.hand-row [data-card-id="${carried}"]`);
    await drag(
      { x: start.x + 10, y: start.y + start.height / 2 },
      await centreOf('.commander-board--own .zone-pile--graveyard'),
    );
    await step.gone(`.hand-row [data-card-id="${carried}"]`);
    expect(await page.evaluate(() => getSelection()?.toString() ?? '', null)).toBe('');
    await resize(1600, 1000);
    await corner(1, 1);
    await corner(0, 0);
    expect(await problems()).toEqual([]);
    await resize(1280, 800);
    expect(await problems()).toEqual([]);
    await corner(1, 0);
    expect(await problems()).toEqual([]);
    writeFileSync(path.join(shots, 'window-own-board-1280x800.png'), await page.screenshot());

    // An arrow from a card of the own battlefield across the own panel's buttons to the player at
    // the top right: a click on a button under it reaches the button.
    const to = '.commander-table > .commander-board:nth-child(2) [data-player-target]';
    const spot = await page.evaluate(spotForArrowAcrossPanel, { to });
    expect(spot, 'no arrow to the top right player crosses the own panel').not.toBeNull();
    const id = await play(spot!);
    const from = `.commander-battlefield--own [data-card-id="${id}"]`;
    await drag(await centreOf(from), await centreOf(to), 'right');
    await step.shown("//*[local-name()='path'][contains(@class, 'table-arrow__line')]");
    const over = (await page.evaluate(buttonUnderArrow, null))!;
    expect(over).toMatchObject({ reached: true });
    const panel = () => step.textOf('.commander-board--own .player-hud');
    const before = await panel();
    await click(over, 'left');
    await driver.wait(async () => (await panel()) !== before, waitLimitMs, `a click on "${over.button}" did nothing`);
    const after = await panel();

    // Fullscreen and back: the arrow follows its ends. The button is pressed by the mouse after its
    // tooltip shows; the tooltip goes with the press and is not left on the fullscreen window.
    await findWindow();
    mouseAt(await centreOf('.fullscreen-button'));
    await step.shown("//*[@role='tooltip'][normalize-space(.)='Enter fullscreen']");
    xdotool('click', '1');
    await driver.wait(
      async () => (await page.evaluate(() => innerWidth, null)) === realWindow.screen.width,
      waitLimitMs,
      'the window does not fill the screen',
    );
    await frames();
    expect(await page.evaluate(arrowTear, { from, to })).toBeLessThan(1);
    expect(await driver.findElements(By.css('[role="tooltip"]'))).toHaveLength(0);
    writeFileSync(path.join(shots, 'window-arrow-fullscreen.png'), await page.screenshot());
    await step.click('Exit fullscreen');
    await driver.wait(
      async () => (await page.evaluate(() => innerWidth, null)) === 1280,
      waitLimitMs,
      'the window does not leave fullscreen',
    );
    await frames();
    expect(await page.evaluate(arrowTear, { from, to })).toBeLessThan(1);
    await resize(1600, 1000);
    expect(await page.evaluate(arrowTear, { from, to })).toBeLessThan(1);
    // So does a change of an area's size with the window unchanged (the panels grow by 16 px).
    for (const grow of [true, false]) {
      await page.evaluate(growPanels, grow);
      await frames();
      expect(await page.evaluate(arrowTear, { from, to })).toBeLessThan(1);
    }
    expect(await problems()).toEqual([]);
    writeFileSync(path.join(shots, 'window-own-board-1600x1000.png'), await page.screenshot());

    // The right button on the arrow removes it and leaves the button under it alone.
    const at = (await page.evaluate(buttonUnderArrow, null))!;
    await click(at, 'right');
    await step.gone('.table-arrow__line');
    expect(await panel()).toBe(after);

    // A hand of thirty overlaps its cards and scrolls to the last one, whole, at both sizes (the thin
    // scroll bar under it is seen on the screenshots).
    await step.click('Draw X');
    await step.fill('Number of cards', '30');
    await step.click('Confirm');
    await driver.wait(
      async () => (await step.textOf('.hand-row__count')) === '31',
      waitLimitMs,
      'no thirty cards drawn',
    );
    for (const [width, height] of [
      [1600, 1000],
      [1280, 800],
    ]) {
      await resize(width, height);
      expect(
        await page.evaluate(() => {
          const row = document.querySelector<HTMLElement>('.hand-row__cards')!;
          return row.scrollWidth > row.clientWidth;
        }, null),
      ).toBe(true);
      expect(await problems()).toEqual([]);
      writeFileSync(path.join(shots, `window-long-hand-${width}x${height}.png`), await page.screenshot());
      expect(
        await page.evaluate(() => {
          const row = document.querySelector<HTMLElement>('.hand-row__cards')!;
          row.scrollLeft = row.scrollWidth;
          const last = [...row.querySelectorAll('.commander-card-shell')].pop()!.getBoundingClientRect();
          return last.right <= row.getBoundingClientRect().right + 0.5;
        }, null),
        'the last card is not reached by scrolling',
      ).toBe(true);
      await page.evaluate(() => document.querySelector('.hand-row__cards')!.scrollTo({ left: 0 }), null);
    }
    expect(await page.evaluate(() => (window as unknown as { __e2eErrors: string[] }).__e2eErrors, null)).toEqual([]);
  }, 120_000);
});
