// What the memory benchmark drives in the real window, bundled for node by memory.bench.mjs: a local
// four-seat game started the way a user starts one, and table actions played through the window.
import { By, Key, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { ann, register, waitForSignIn } from '../../tests/e2e/journeys';
import { EXPORTED_LIST } from '../../tests/e2e/lobbyJourneys';
import { dismissCatalogOfferInWindow, literal, windowJourneyDriver } from '../../tests/e2e/windowJourneyDriver';

export { startRealWindow } from '../../tests/e2e/realWindow';

const waitLimitMs = 15_000;
// Longer than the desktop's double-click time, so that two double-clicks in a row stay two gestures.
const doubleClickGapMs = 600;
const DECK = { name: 'Atraxa Superfriends', commander: "Atraxa, Praetors' Voice" };

const buttonPath = (name: string) => `//button[normalize-space(.)=${literal(name)} or @aria-label=${literal(name)}]`;

async function shown(driver: WebDriver, locator: By): Promise<WebElement> {
  const element = await driver.wait(until.elementLocated(locator), waitLimitMs, `nothing matches ${locator}`);
  await driver.wait(until.elementIsVisible(element), waitLimitMs, `not shown: ${locator}`);
  return element;
}

/** A field by its label (wrapping or naming it with `for`), filled key by key as the user types. */
async function fill(driver: WebDriver, label: string, text: string): Promise<void> {
  const named = `//label[normalize-space(.)=${literal(label)}]`;
  const kinds = 'self::input or self::textarea or self::select';
  const field = await shown(driver, By.xpath(`${named}//*[${kinds}] | //*[${kinds}][@id=${named}/@for]`));
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(Key.BACK_SPACE);
  const lines = text.split(/\r?\n/);
  for (const [index, line] of lines.entries()) await field.sendKeys(...(index === 0 ? [line] : [Key.ENTER, line]));
}

const click = async (driver: WebDriver, name: string) => (await shown(driver, By.xpath(buttonPath(name)))).click();

/** From the first screen of a fresh profile to the table of a local four-seat game with three bots. */
export async function startFourSeatGame(driver: WebDriver): Promise<void> {
  await dismissCatalogOfferInWindow(driver);
  const journey = windowJourneyDriver(driver);
  await waitForSignIn(journey);
  await register(journey, ann);
  await click(driver, 'Decks');
  await fill(driver, 'Deck name', DECK.name);
  await fill(driver, 'Commander', DECK.commander);
  await fill(driver, 'Card list', EXPORTED_LIST);
  await click(driver, 'Import Commander deck');
  await shown(driver, By.xpath(`//ul[@aria-label='Your decks']//*[normalize-space(.)=${literal(DECK.name)}]`));
  await click(driver, 'Lobbies');
  await click(driver, 'Create Lobby');
  await fill(driver, 'Lobby name', 'Memory Four');
  await (await shown(driver, By.xpath("//form//button[@type='submit'][normalize-space(.)='Create Lobby']"))).click();
  await shown(driver, By.xpath("//h1[normalize-space(.)='Memory Four']"));
  for (let i = 0; i < 3; i += 1) await click(driver, 'Add dev player');
  await driver.wait(async () => (await driver.findElements(By.css('.lobby-seat--empty'))).length === 0, waitLimitMs);
  const deck = await shown(
    driver,
    By.xpath(
      "//label[normalize-space(.)='Your deck']//select | //select[@id=//label[normalize-space(.)='Your deck']/@for]",
    ),
  );
  await (
    await deck.findElement(By.xpath(`.//option[normalize-space(.)=${literal(`${DECK.name} — ${DECK.commander}`)}]`))
  ).click();
  await click(driver, 'Set Ready');
  const start = await shown(driver, By.xpath(buttonPath('Start Game')));
  await driver.wait(until.elementIsEnabled(start), waitLimitMs, 'Start Game stays disabled');
  await start.click();
  await shown(driver, By.xpath("//main[@aria-label='Commander tabletop']"));
  if ((await driver.findElements(By.css('.hand-row__opening'))).length > 0) {
    await click(driver, 'Draw opening hand');
    await driver.wait(async () => (await driver.findElements(By.css('.hand-row__opening'))).length === 0, waitLimitMs);
  }
}

const own = '.commander-board--own';

/**
 * Plays `count` table actions as a player would, in a repeating round of six: draw from the library,
 * play the first card of the hand, gain a life, add white mana, send a chat line, lose a life. Each
 * step waits for the table to show its outcome, so every action has been applied before the next one.
 */
export async function playTableActions(driver: WebDriver, count: number): Promise<void> {
  const text = (selector: string) =>
    driver.executeScript<string>('return document.querySelector(arguments[0])?.textContent ?? "";', selector);
  const changes = async (selector: string, act: () => Promise<void>) => {
    const before = await text(selector);
    await act();
    await driver.wait(async () => (await text(selector)) !== before, waitLimitMs, `${selector} did not change`);
  };
  const doubleClick = async (element: WebElement) =>
    driver.actions().pause(doubleClickGapMs).doubleClick(element).perform();
  const life = `${own} .player-hud__life .player-hud__value`;
  const pool = `${own} [data-mana-color="W"] .mana-pool__amount`;
  const hand = '.hand-row__count';
  // The pool's steppers show while the pointer is over the colour.
  const mana = async (name: string) => {
    await driver
      .actions()
      .move({ origin: await shown(driver, By.css(`${own} [data-mana-color="W"]`)) })
      .perform();
    await (await shown(driver, By.css(`${own} [data-mana-color="W"] [aria-label="${name}"]`))).click();
  };
  const draw = () => changes(hand, async () => (await shown(driver, By.css(`${own} .zone-pile--library`))).click());
  const steps: Array<(i: number) => Promise<void>> = [
    draw,
    // A land from the hand onto the battlefield; the table allows one a turn, so a refused play
    // (the hand keeps its count) is followed by a draw instead.
    async () => {
      const before = await text(hand);
      await doubleClick(await shown(driver, By.css('.hand-row [role="button"]')));
      const played = await driver
        .wait(async () => (await text(hand)) !== before, 3000)
        .then(
          () => true,
          () => false,
        );
      if (!played) {
        await driver.actions().sendKeys(Key.ESCAPE).perform();
        await draw();
      }
    },
    () => changes(life, () => click(driver, 'Gain one life')),
    () => changes(pool, () => mana('Add white mana')),
    (i) =>
      changes('.game-log__entries', async () => {
        await (
          await shown(driver, By.css('[aria-label="Game chat message"]'))
        ).sendKeys(`Line ${i} of the memory benchmark`, Key.ENTER);
      }),
    () => changes(life, () => click(driver, 'Lose one life')),
  ];
  for (let i = 0; i < count; i += 1) await steps[i % steps.length](Math.floor(i / steps.length));
}
