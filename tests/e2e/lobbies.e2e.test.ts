// Decks and lobbies in the local-play build: import, edit, a lobby with three bots, and the start.
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { seriousViolations } from './accessibility';
import { ann, dismissCatalogOffer, playwrightDriver, register, waitForSignIn } from './journeys';
import { button, chooseDeckAndReady, createLobby, EXPORTED_LIST, importDeck, nav, seatLines } from './lobbyJourneys';
import { controlsCovered, screenshotAtBothSizes, screenshotPath, WINDOW_SIZES } from './screens';
import { useLocalApp } from './suites';
import type { AssetServer } from './support';

describe('decks and lobbies in local play', () => {
  const app = useLocalApp();
  let server: AssetServer;
  let page: Page;
  beforeEach(async () => {
    ({ server, page } = app);
    await page.goto(server.url);
    await waitForSignIn(playwrightDriver(page));
    await dismissCatalogOffer(page);
    await register(playwrightDriver(page), ann);
  });

  /**
   * Checks at each window size, at the top and the bottom of the screen's scroll, that the notice
   * covers no control. `show` brings the notice up afresh for each size (else the one on screen must
   * last through every check); with `shot`, screenshots of the screen with the notice are kept.
   */
  const expectNoticeClearOfControls = async (
    text: string,
    { show, shot }: { show?: () => Promise<void>; shot?: string } = {},
  ) => {
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      if (show) {
        await page.locator('.toast').waitFor({ state: 'detached' });
        await show();
      }
      await page.locator('.toast', { hasText: text }).waitFor();
      for (const scroll of [100_000, 0]) {
        await page.evaluate((y) => window.scrollTo(0, y), scroll);
        expect(await controlsCovered(page, '.toast'), `${size.width} x ${size.height}, scrolled to ${scroll}`).toEqual(
          [],
        );
      }
      if (shot) await page.screenshot({ path: screenshotPath(`${shot}-${size.width}x${size.height}`) });
    }
    await page.setViewportSize({ width: 1600, height: 1000 });
  };

  const checkScreen = async (name: string) => {
    const overflow = await screenshotAtBothSizes(page, name);
    expect(await seriousViolations(page)).toEqual([]);
    expect(overflow).toEqual([]);
    await page.setViewportSize({ width: 1600, height: 1000 });
  };

  it('imports an exported list, edits the deck, and a Ready seat loses Ready when its deck changes', async () => {
    await nav(page, 'Decks');
    await page.getByRole('heading', { name: 'Commander decks' }).waitFor();
    await checkScreen('decks-empty');

    // An oversized entry is refused before anything is stored.
    await page.getByLabel('Commander', { exact: true }).fill('Marrow-Gnawer');
    await page.getByLabel('Card list', { exact: true }).fill('251 Relentless Rats (M19) 118');
    await button(page, 'Import Commander deck').click();
    expect(await page.getByRole('alert').textContent()).toBe(
      'Relentless Rats: at most 250 copies of one card are allowed.',
    );
    expect(await page.locator('.deck-card').count()).toBe(0);

    await importDeck(page, 'Atraxa Superfriends', "Atraxa, Praetors' Voice", EXPORTED_LIST);
    await expectNoticeClearOfControls('Commander deck imported');
    expect(await page.locator('.deck-card').textContent()).toContain('100 cards');
    await checkScreen('decks-library');

    await page.getByRole('button', { name: 'Open deck Atraxa Superfriends' }).click();
    await page.getByText('Commander deck · 100 cards').waitFor();
    expect(await page.locator('.deck-row__name').allTextContents()).toEqual([
      'Sol Ring',
      'Arcane Signet',
      'Command Tower',
      'Swords to Plowshares',
      'Plains',
      'Island',
    ]);
    await button(page, 'Remove one Island').click();
    await page.getByLabel('Card name', { exact: true }).fill('lightning greaves');
    // Without a card library the search says so a moment later, in a room kept from the keystroke:
    // the button under the pointer stays where it was.
    const addExact = button(page, 'Add exact name');
    const before = await addExact.boundingBox();
    await page
      .getByText('Card suggestions become available after installing the card library.', { exact: false })
      .waitFor();
    expect(await addExact.boundingBox()).toEqual(before);
    await addExact.click();
    await page.getByText('7 unique · 99 main deck').waitFor();
    await checkScreen('deck-editor');
    await button(page, 'Delete deck').click();
    await page.getByRole('dialog', { name: 'Delete deck' }).waitFor();
    await checkScreen('deck-delete-dialog');
    await button(page, 'Cancel').click();
    // The edits are not saved yet: going back asks first, and staying keeps them.
    await button(page, '← Back to decks').click();
    await page.getByRole('dialog', { name: 'Unsaved changes' }).waitFor();
    await checkScreen('deck-unsaved-dialog');
    await page.keyboard.press('Escape');
    await page.getByText('7 unique · 99 main deck').waitFor();
    await button(page, 'Save changes').click();
    // The editor's own line and the shell's notice both say what happened: a save, not an import.
    await page.locator('.form-status', { hasText: 'Deck saved' }).waitFor();
    await page.locator('.toast', { hasText: 'Deck saved' }).waitFor();
    await button(page, '← Back to decks').click();

    await createLobby(page);
    await chooseDeckAndReady(page, "Atraxa Superfriends — Atraxa, Praetors' Voice");
    expect(await seatLines(page)).toEqual(['Ann Lee Host: ready']);

    // The same deck changed in a second tab of this device: the seat loses Ready at the next poll.
    const other = await app.context.newPage();
    await other.goto(server.url);
    await dismissCatalogOffer(other);
    await nav(other, 'Decks');
    await other.getByRole('button', { name: 'Open deck Atraxa Superfriends' }).click();
    await button(other, 'Add one Sol Ring').click();
    await button(other, 'Save changes').click();
    await other.locator('.form-status', { hasText: 'Deck saved' }).waitFor();
    await other.close();
    await page.locator('.lobby-seat.is-ready').waitFor({ state: 'detached' });
    expect(await seatLines(page)).toEqual(['Ann Lee Host: not ready']);
    await button(page, 'Set Ready').waitFor();
  });

  it('creates a lobby, adds three bots, readies up and starts a four-seat game', async () => {
    await importDeck(page, 'Atraxa Superfriends', "Atraxa, Praetors' Voice", EXPORTED_LIST);
    await nav(page, 'Lobbies');
    await page.getByRole('heading', { name: 'Lobby browser' }).waitFor();
    await page.getByLabel('Private lobby code').pressSequentially('abc1234');
    expect(await page.getByLabel('Private lobby code').inputValue()).toBe('ABC123');
    await checkScreen('lobby-browser');
    await button(page, 'Create Lobby').click();
    await page.getByRole('heading', { name: 'Create a lobby' }).waitFor();
    expect(await page.getByLabel('Rules engine').count()).toBe(0);
    await checkScreen('create-lobby');

    await createLobby(page, 'Friday Four');
    for (let i = 0; i < 3; i += 1) await button(page, 'Add dev player').first().click();
    await page.locator('.lobby-seat--empty').waitFor({ state: 'detached' });
    expect(await page.locator('.lobby-room__title .page-heading__kicker').textContent()).toBe('Tabletop · Unranked');
    await expect(button(page, 'Start Game').isDisabled()).resolves.toBe(true);
    await page.getByText('Commander start requires four occupied seats and every player Ready.').waitFor();
    // The disabled start is drawn inert (no accent fill, muted text), the enabled one in the accent.
    const startLook = () =>
      page.locator('.lobby-controls .qm-button--primary').evaluate((el) => {
        const style = getComputedStyle(el);
        const probe = el.parentElement!.appendChild(document.createElement('span'));
        probe.style.background = 'var(--qm-green)';
        const accent = getComputedStyle(probe).backgroundColor;
        probe.remove();
        return { filled: style.backgroundColor === accent, border: style.borderStyle, opacity: style.opacity };
      });
    expect(await startLook()).toEqual({ filled: false, border: 'dashed', opacity: '1' });
    await page.screenshot({ path: screenshotPath('lobby-room-start-disabled') });
    await chooseDeckAndReady(page, "Atraxa Superfriends — Atraxa, Praetors' Voice");
    await page.getByRole('textbox', { name: 'Lobby message' }).fill('Good luck, bots');
    await button(page, 'Send lobby message').click();
    await page.getByText('Good luck, bots').waitFor();
    await button(page, 'Lobby Settings').click();
    await page.getByRole('region', { name: 'Lobby settings' }).waitFor();
    await checkScreen('lobby-room');
    await expectNoticeClearOfControls('Lobby code copied', {
      show: () => button(page, 'Copy lobby code').click(),
      shot: 'lobby-room-notice',
    });

    await page.waitForFunction(
      () => !(document.querySelector('.lobby-controls .qm-button--primary') as HTMLButtonElement).disabled,
    );
    expect(await startLook()).toMatchObject({ filled: true, opacity: '1' });
    await button(page, 'Start Game').dblclick();
    // The handed game opens on the tabletop: four boards, the own one last, every seat at 40 life.
    await page.getByRole('main', { name: 'Commander tabletop' }).waitFor();
    const boards = await page
      .locator('.commander-table > .commander-board')
      .evaluateAll((els) => els.map((el) => el.getAttribute('aria-label')));
    expect(boards).toHaveLength(4);
    expect(boards[3]).toBe('Your battlefield');
    expect(await page.locator('.player-hud__name').allTextContents()).toContain('Ann Lee');
    expect(await page.locator('.player-hud__life .player-hud__value').allTextContents()).toEqual([
      '40',
      '40',
      '40',
      '40',
    ]);
  });
});
