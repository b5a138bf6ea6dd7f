// What a new user meets on the shell's pages, written against PageDriver so that it runs in Chromium
// and in the real window: a page opens at its top, an error shows where the user is looking, the
// lobby room's "Add dev player" does not look disabled, the closed-table notice fits at 1280 px with
// its own icon, and the cube page names an unknown code as the lobby page does. Each screen is
// photographed at the window's two sizes.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { expect } from 'vitest';
import type { PageDriver } from './pageDriver';
import { WINDOW_SIZES } from './screens';

export type WindowSize = (typeof WINDOW_SIZES)[number];
/** Gives the page a viewport of that size and resolves once the page has it. */
export type Resize = (size: WindowSize) => Promise<void>;

const shots = process.env.QM_SCREENSHOTS ?? path.resolve(import.meta.dirname, '../../web/test-results');
const CLOSED_TEXT = 'This table is closed. Tables close after 5 minutes without player activity.';

/** Polls the page until fn answers true for arg, or fails with the reason. */
async function until<A>(page: PageDriver, what: string, fn: (arg: A) => boolean, arg: A): Promise<void> {
  const started = Date.now();
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() - started > 15_000) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Clicks, with real pointer input, the first button whose text is exactly the given one. */
async function clickButton(page: PageDriver, text: string): Promise<void> {
  await until(
    page,
    `the button "${text}"`,
    (wanted) => {
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === wanted);
      document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target');
      button?.setAttribute('data-e2e-target', '');
      return button !== undefined;
    },
    text,
  );
  await page.click('[data-e2e-target]');
}

/** Where the element stands against the viewport: "in view", or what sticks out. */
const placeOf = (page: PageDriver, selector: string) =>
  page.evaluate((wanted) => {
    const element = document.querySelector(wanted);
    if (!element) return 'missing';
    const box = element.getBoundingClientRect();
    // A part of a pixel over the edge is rounding, not a hidden message.
    if (box.top < -1) return `${Math.round(-box.top)} px above the viewport`;
    if (box.bottom > innerHeight + 1) return `${Math.round(box.bottom - innerHeight)} px below the viewport`;
    return 'in view';
  }, selector);

async function photograph(page: PageDriver, name: string, size: WindowSize): Promise<void> {
  await page.evaluate(async () => {
    await document.fonts.ready;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, null);
  mkdirSync(shots, { recursive: true });
  writeFileSync(path.join(shots, `${name}-${page.host}-${size.width}x${size.height}.png`), await page.screenshot());
}

const nav = (page: PageDriver, label: string) => page.click(`nav button[aria-label="${label}"]`);

/** Profile scrolled down, then Home: the new page opens at its top. */
export async function pagesOpenAtTheirTop(page: PageDriver): Promise<void> {
  await page.click('button[aria-label="Open your profile"]');
  await page.waitFor('.profile-form');
  const scrolled = await page.evaluate(() => {
    scrollTo(0, 600);
    return scrollY;
  }, null);
  expect(scrolled, 'the profile page is too short to scroll').toBeGreaterThan(0);
  await nav(page, 'Home');
  await page.waitFor('.home-page');
  expect(await page.evaluate(() => scrollY, null)).toBe(0);
  await nav(page, 'Decks');
  await page.waitFor('.page-heading__title');
  expect(await page.evaluate(() => scrollY, null)).toBe(0);
}

/** A file that is no picture, chosen with the upload button at the bottom edge of the window. */
export async function photoErrorInView(page: PageDriver, resize: Resize): Promise<void> {
  await nav(page, 'Profile & Settings');
  await page.waitFor('.profile-form');
  for (const size of WINDOW_SIZES) {
    await resize(size);
    await page.evaluate(() => {
      document.querySelector('.profile-form__upload')!.scrollIntoView({ block: 'end' });
      const input = document.querySelector<HTMLInputElement>('input[aria-label="Profile photo"]')!;
      const files = new DataTransfer();
      files.items.add(new File(['plain words'], 'notes.txt', { type: 'text/plain' }));
      input.files = files.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, null);
    const alert = '.profile-form__group [role="alert"]';
    await page.waitFor(alert);
    expect(await page.text(alert)).toBe('Choose an image file.');
    expect(await placeOf(page, alert), `${size.width} x ${size.height}`).toBe('in view');
    await photograph(page, 'profile-photo-error', size);
  }
}

/** The deck editor's "Add list to deck" refused, with the button at the bottom edge of the window. */
export async function deckListErrorInView(page: PageDriver, resize: Resize): Promise<void> {
  await nav(page, 'Decks');
  await page.type(`input[placeholder="Atraxa, Praetors' Voice"]`, 'Atraxa');
  await clickButton(page, 'Import Commander deck');
  await page.click('button[aria-label^="Open deck"]');
  await page.waitFor('.deck-editor');
  await page.type('.deck-editor__tools textarea', '251 Relentless Rats');
  for (const size of WINDOW_SIZES) {
    await resize(size);
    await page.evaluate(() => {
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Add list to deck')!;
      button.scrollIntoView({ block: 'end' });
    }, null);
    await clickButton(page, 'Add list to deck');
    const alert = '.deck-editor__tools [role="alert"]';
    await page.waitFor(alert);
    expect(await page.text(alert)).toBe('Relentless Rats: at most 250 copies of one card are allowed.');
    expect(await placeOf(page, alert), `${size.width} x ${size.height}`).toBe('in view');
    await photograph(page, 'deck-list-error', size);
  }
}

/** Opens a new lobby's room from the shell. */
async function openRoom(page: PageDriver): Promise<void> {
  await nav(page, 'Lobbies');
  await clickButton(page, 'Create Lobby');
  await page.waitFor('form button[type="submit"]');
  await until(
    page,
    'the create button',
    () => document.querySelector('form button[type="submit"]')?.textContent === 'Create Lobby',
    null,
  );
  await page.click('form button[type="submit"]');
  await page.waitFor('.lobby-room');
}

/** The colours and frames a button is drawn with. */
const looksOf = (page: PageDriver, text: string) =>
  page.evaluate((wanted) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === wanted)!;
    const style = getComputedStyle(button);
    return { color: style.color, border: style.borderStyle, disabled: button.disabled };
  }, text);

/** The room's "Add dev player" is drawn as an enabled button, unlike the disabled "Start Game". */
export async function devPlayerLooksEnabled(page: PageDriver, resize: Resize): Promise<void> {
  await openRoom(page);
  const add = await looksOf(page, 'Add dev player');
  const start = await looksOf(page, 'Start Game');
  const leave = await looksOf(page, 'Leave Lobby');
  expect(start.disabled).toBe(true);
  expect(add.disabled).toBe(false);
  expect(add.color).not.toBe(start.color);
  expect(add).toEqual(leave);
  for (const size of WINDOW_SIZES) {
    await resize(size);
    // A refusal in the room: its notice stands in the room's top bar with the error icon, in two lines at most.
    await clickButton(page, 'Invite Friends');
    await until(
      page,
      'the refusal',
      (text) => document.querySelector('.lobby-room__topbar .toast span')?.textContent === text,
      'Accept a friend request first, or use dev players',
    );
    expect(await noticeOf(page), `${size.width} x ${size.height}`).toMatchObject({ inside: true, error: true });
    expect((await noticeOf(page)).lines).toBeLessThanOrEqual(2);
    await photograph(page, 'lobby-room', size);
  }
}

/** The notice on screen: its lines, whether it is whole in the window, and whether it has the error icon. */
const noticeOf = (page: PageDriver) =>
  page.evaluate(() => {
    const toast = document.querySelector('.toast')!;
    const text = toast.querySelector('span')!;
    const lines = Math.round(text.getBoundingClientRect().height / parseFloat(getComputedStyle(text).lineHeight));
    const box = toast.getBoundingClientRect();
    const inside = box.left >= 0 && box.right <= innerWidth && box.top >= 0 && box.bottom <= innerHeight;
    const icon = toast.querySelector('svg')!.getAttribute('class') ?? '';
    return { lines, inside, error: !icon.includes('lucide-check') };
  }, null);

/**
 * The room's table closes under it (the store drops the lobby, as it does after 5 minutes without
 * activity): the notice fits in two lines, whole in the window, and carries the error icon.
 */
export async function closedNoticeFits(page: PageDriver, resize: Resize): Promise<void> {
  for (const size of [...WINDOW_SIZES].reverse()) {
    await resize(size);
    if (!(await page.evaluate(() => document.querySelector('.lobby-room') !== null, null))) await openRoom(page);
    // The notice is measured the moment it shows, not when a poll comes by.
    await page.evaluate((text) => {
      const seen = window as unknown as { __closedNotice?: unknown };
      seen.__closedNotice = null;
      const observer = new MutationObserver(() => {
        const toast = document.querySelector('.morvane-shell .toast');
        const span = toast?.querySelector('span');
        if (!toast || !span || document.querySelector('.lobby-room') !== null || span.textContent !== text) return;
        const lines = Math.round(span.getBoundingClientRect().height / parseFloat(getComputedStyle(span).lineHeight));
        const box = toast.getBoundingClientRect();
        const inside = box.left >= 0 && box.right <= innerWidth && box.top >= 0 && box.bottom <= innerHeight;
        const icon = toast.querySelector('svg')?.getAttribute('class') ?? '';
        seen.__closedNotice = { lines, inside, error: !icon.includes('lucide-check') };
        observer.disconnect();
      });
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    }, CLOSED_TEXT);
    // The lobby is dropped from the stored document until the room sees it gone: a write of the
    // room's own that was under way may put it back once.
    await until(
      page,
      'the closed-table notice',
      () => {
        if (document.querySelector('.lobby-room') !== null) {
          const stored = JSON.parse(localStorage.getItem('quillmere.platform.v1')!);
          if (stored.lobbies.length > 0) {
            stored.lobbies = [];
            localStorage.setItem('quillmere.platform.v1', JSON.stringify(stored));
          }
        }
        return (window as unknown as { __closedNotice?: unknown }).__closedNotice != null;
      },
      null,
    );
    const notice = await page.evaluate(
      () =>
        (window as unknown as { __closedNotice: { lines: number; inside: boolean; error: boolean } }).__closedNotice,
      null,
    );
    expect(notice.lines, `${size.width} x ${size.height}`).toBeLessThanOrEqual(2);
    expect(notice).toMatchObject({ inside: true, error: true });
    await photograph(page, 'closed-notice', size);
  }
}

/** The cube page's join by a code that names no draft. */
export async function cubeUnknownCode(page: PageDriver): Promise<void> {
  await nav(page, 'Vintage Cube');
  await page.type('form[aria-labelledby="cube-join-title"] input', 'NOPE1234');
  await page.click('form[aria-labelledby="cube-join-title"] button[type="submit"]');
  await until(
    page,
    'the unknown-code line',
    () => [...document.querySelectorAll('[role="alert"]')].some((e) => e.textContent === 'Lobby code not found.'),
    null,
  );
  // On the page itself: a shell notice of an earlier step may still be on screen.
  expect(
    await page.evaluate(
      () => document.querySelector('.cube-page')?.textContent?.includes('This table is closed.'),
      null,
    ),
  ).toBe(false);
}
