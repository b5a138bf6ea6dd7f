// Home, friends and league in local play: two accounts on one device become friends, and the home
// panels show their empty texts and then their data.
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { newLobby } from '../../web/platform/lobbyRules';
import type { UserProfile } from '../../web/platform/records';
import { seriousViolations } from './accessibility';
import { dismissCatalogOffer, openPage, bob, reloadShell, sectionText } from './homeJourney';
import { ann, playwrightDriver, register, signIn, waitForShell, waitForSignIn, type JourneyDriver } from './journeys';
import { screenshotAtBothSizes } from './screens';
import { useLocalApp } from './suites';
import type { AssetServer } from './support';

const STORE = 'quillmere.platform.v1';

describe('home, friends and league in local play', () => {
  const app = useLocalApp();
  let server: AssetServer;
  let page: Page;
  let driver: JourneyDriver;
  beforeEach(async () => {
    ({ server, page, driver } = app);
    await page.goto(server.url);
    await dismissCatalogOffer(page);
    await waitForSignIn(driver);
  });

  const signOutFromProfile = async () => {
    await openPage(page, 'Profile & Settings');
    await driver.click('Logout');
    await waitForSignIn(driver);
  };

  it('shows every home panel empty, the local league text, and the empty friends page', async () => {
    await register(driver, ann);
    await page.locator('.home-hero__title').waitFor();
    expect(await page.locator('.home-hero__title').innerText()).toBe('Bring the pod\ntogether.');
    expect(await page.locator('.home-hero__text').textContent()).toBe(
      'Welcome, Ann Lee. Set up a Commander table or draft a new deck in Vintage Cube.',
    );
    expect(await page.getByRole('region', { name: 'Your Forge tables' }).count()).toBe(0);
    expect(await sectionText(page, 'Public lobbies')).toContain('No public lobbies to show.');
    expect(await sectionText(page, 'Friends online')).toContain('Online friends will appear here.');
    expect(await sectionText(page, 'Recent decks')).toContain('Import a deck to see it here.');
    expect(await sectionText(page, 'Invites')).toContain('0 pending');
    expect(await sectionText(page, 'Invites')).toContain('Lobby invites will appear here.');
    expect(await sectionText(page, 'Commander league')).toContain('No qualified players yet.');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'home-empty')).toEqual([]);

    // Quick join upper-cases and cuts the code, and a code nobody uses is a toast.
    await page.getByLabel('Private lobby code').pressSequentially('abc1234');
    expect(await driver.valueOf('Private lobby code')).toBe('ABC123');
    await page.getByRole('button', { name: 'Join', exact: true }).click();
    await driver.waitForText('Lobby code not found.');

    await openPage(page, 'League');
    await driver.waitForText('Standings are available when connected to Quillmere online services.');
    expect(await page.locator('.league-summary__line').textContent()).toBe('3 more verified games to qualify.');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'league-local')).toEqual([]);

    await openPage(page, 'Friends');
    await driver.waitForText('No pending requests.');
    await driver.waitForText('Your accepted friends will appear here.');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'friends-empty')).toEqual([]);
  });

  it('two accounts on one device: search, request, accept, and both see each other', async () => {
    await register(driver, ann);
    await signOutFromProfile();
    await register(driver, bob);

    await openPage(page, 'Friends');
    await page.getByLabel('Search by username').fill('an');
    const result = page.locator('.friends-search .person-row', { hasText: 'Ann Lee' });
    await result.waitFor();
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'friends-search')).toEqual([]);
    await result.getByRole('button', { name: /Add/ }).click();
    await driver.waitForText('Friend request sent to @ann');
    expect(await page.getByLabel('Search by username').inputValue()).toBe('');

    // A second request to the same person stores nothing new, and says so.
    await page.getByLabel('Search by username').fill('ann');
    await page
      .locator('.friends-search .person-row', { hasText: 'Ann Lee' })
      .getByRole('button', { name: /Add/ })
      .click();
    await driver.waitForText('You and @ann are already friends or have a request pending.');
    const pending = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)!).friendships.length, STORE);
    expect(pending).toBe(1);
    await signOutFromProfile();

    await signIn(driver, 'ann', ann.password);
    await openPage(page, 'Friends');
    const requests = page.getByRole('region', { name: 'Requests' });
    await requests.getByText('Bob Marsh').waitFor();
    expect(await requests.locator('.section-title__note').textContent()).toBe('1');
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'friends-request')).toEqual([]);
    await requests.getByRole('button', { name: 'Accept', exact: true }).click();
    await requests.getByText('No pending requests.').waitFor();
    const friends = page.getByRole('region', { name: 'Your friends' });
    await friends.getByText('Bob Marsh').waitFor();
    expect(await friends.locator('.section-title__note').textContent()).toBe('1');
    expect(await screenshotAtBothSizes(page, 'friends-accepted')).toEqual([]);

    await signOutFromProfile();
    await signIn(driver, 'bob', bob.password);
    await openPage(page, 'Friends');
    await page.getByRole('region', { name: 'Your friends' }).getByText('Ann Lee').waitFor();
    await openPage(page, 'Home', 'Play');
    await page.getByRole('region', { name: 'Friends online' }).getByText('Ann Lee').waitFor();
  });

  it('declines a request with the cross', async () => {
    await register(driver, ann);
    await signOutFromProfile();
    await register(driver, bob);
    await openPage(page, 'Friends');
    await page.getByLabel('Search by username').fill('ann');
    await page
      .locator('.friends-search .person-row', { hasText: 'Ann Lee' })
      .getByRole('button', { name: /Add/ })
      .click();
    await signOutFromProfile();
    await signIn(driver, 'ann', ann.password);
    await openPage(page, 'Friends');
    await page.getByRole('button', { name: 'Decline Bob Marsh' }).click();
    await driver.waitForText('No pending requests.');
    await driver.waitForText('Your accepted friends will appear here.');
  });

  it('shows the home panels with data: a public lobby, a friend, recent decks and an invite that joins', async () => {
    await register(driver, ann);
    await signOutFromProfile();
    await register(driver, bob);
    await signOutFromProfile();

    // Bob hosts a public lobby, is Ann's friend and invites her; Ann owns four decks.
    await page.evaluate(
      ({ key, lobbyOf }) => {
        const data = JSON.parse(localStorage.getItem(key)!);
        const [annAccount, bobAccount] = data.accounts;
        const lobby = lobbyOf;
        lobby.hostId = bobAccount.id;
        lobby.players[0].userId = bobAccount.id;
        lobby.players[0].displayName = bobAccount.displayName;
        lobby.createdAt = lobby.lastActivityAt = Date.now();
        data.lobbies.push(lobby);
        data.friendships.push({ id: 'friendship-1', fromId: bobAccount.id, toId: annAccount.id, status: 'accepted' });
        data.invites.push({
          id: 'invite-1',
          lobbyId: lobby.id,
          fromId: bobAccount.id,
          toId: annAccount.id,
          createdAt: Date.now(),
        });
        for (const [n, commander] of [
          'Atraxa, Praetors\u2019 Voice',
          'Krenko, Mob Boss',
          'Edgar Markov',
          'The Ur-Dragon',
        ].entries()) {
          data.decks.push({
            id: `deck-${n}`,
            ownerId: annAccount.id,
            name: `Deck ${n + 1}`,
            format: 'Commander',
            commander,
            cards: [],
            updatedAt: n,
          });
        }
        localStorage.setItem(key, JSON.stringify(data));
      },
      { key: STORE, lobbyOf: testLobby() },
    );
    await signIn(driver, 'ann', ann.password);

    const lobbies = page.getByRole('region', { name: 'Public lobbies' });
    await lobbies.getByText("Bob's pod").waitFor();
    expect(await lobbies.locator('.home-row__text span').textContent()).toBe(
      'Commander · Bracket 2 · Commander · Open',
    );
    expect(await lobbies.locator('.home-row__seats').textContent()).toBe('1/4');
    await page.getByRole('region', { name: 'Friends online' }).getByText('Bob Marsh').waitFor();
    const decks = page.getByRole('region', { name: 'Recent decks' });
    await decks.getByText('Deck 4').waitFor();
    expect(await decks.locator('.home-row__text strong').allTextContents()).toEqual(['Deck 4', 'Deck 3', 'Deck 2']);
    const invites = page.getByRole('region', { name: 'Invites' });
    expect(await invites.locator('.section-title__note').textContent()).toBe('1 pending');
    expect(await invites.locator('.home-row__text').innerText()).toBe("Bob Marsh invited you\nBob's pod · Commander");
    expect(await seriousViolations(page)).toEqual([]);
    expect(await screenshotAtBothSizes(page, 'home-data')).toEqual([]);

    // The invite joins the lobby and opens its room in place of the frame.
    await invites.getByRole('button').click();
    await page.locator('.lobby-room').waitFor();
    await page.locator('.lobby-room__title', { hasText: "Bob's pod" }).waitFor();
    const seats = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)!).lobbies[0].players.length, STORE);
    expect(seats).toBe(2);
  });

  it('keeps sign-out on the profile page and reverts an unsaved theme when the page is left', async () => {
    await register(driver, ann);
    await openPage(page, 'Profile & Settings');
    await page.getByRole('button', { name: /^Light/ }).click();
    expect(await driver.theme()).toBe('light');
    await openPage(page, 'Home', 'Play');
    expect(await driver.theme()).toBe('dark');
    await openPage(page, 'Profile & Settings');
    await page.getByRole('button', { name: /^Light/ }).click();
    await driver.click('Logout');
    await waitForSignIn(driver);
    expect(await driver.theme()).toBe('dark');
    await signIn(driver, 'ann', ann.password);
    await waitForShell(driver);
    expect(await driver.theme()).toBe('dark');
    // Only in local play: setting up two-factor tells what it needs.
    await openPage(page, 'Profile & Settings');
    const row = page.locator('.security-row', { hasText: 'Two-factor authentication' });
    await row.locator('summary').click();
    await row.getByLabel('Current password').fill(ann.password);
    await row.getByRole('button', { name: 'Set up 2FA' }).click();
    await driver.waitForText('Two-factor authentication requires Quillmere online services.');
    await reloadShell(page, driver);
  });
});

function testLobby() {
  const host: UserProfile = { id: 'host', username: 'bob', displayName: 'Bob Marsh' };
  let n = 0;
  return newLobby(
    host,
    {
      name: "Bob's pod",
      format: 'Commander',
      privacy: 'public',
      maxPlayers: 4,
      spectatorsAllowed: true,
      startingLife: 40,
      password: '',
      description: '',
      bracket: 2,
    },
    { now: Date.now(), randomUUID: () => `00000000-0000-4000-8000-00000000000${(n += 1)}`, randomUint32: () => 7 },
  );
}
