// Steps over the Vintage Cube page in Chromium: picking through the packs and building a deck.
import type { Page } from 'playwright-core';

/** The drafting header, "Pack n / 3 Pick m / 15". */
export const draftHeading = (page: Page) => page.locator('#cube-drafting-title').textContent();

/** Picks the first card of the pack shown and waits until the next pack or phase is on screen. */
export async function pickFirstCard(page: Page): Promise<void> {
  const before = await draftHeading(page);
  await page.locator('.cube-grid--pack .cube-tile').first().click();
  await page.waitForFunction((shown) => {
    const heading = document.querySelector('#cube-drafting-title');
    return !heading || heading.textContent !== shown;
  }, before);
}

/** Picks until the draft has moved to deck building. */
export async function pickUntilBuilding(page: Page): Promise<number> {
  let picks = 0;
  while ((await page.locator('#cube-builder-title').count()) === 0) {
    await pickFirstCard(page);
    picks += 1;
    if (picks > 45) throw new Error('the draft never reached deck building');
  }
  return picks;
}

/** Opens the Vintage Cube page from the shell's navigation. */
export const openCubePage = (page: Page) => page.getByRole('button', { name: 'Vintage Cube', exact: true }).click();

/** Card names with the longest single words of the cube, set on extra tiles to try the worst case. */
export const LONG_WORD_NAMES = [
  "Spara's Headquarters",
  'Miscalculation',
  'Demonic Consultation',
  'Unexpectedly Absent',
  'Elspeth, Knight-Errant',
];

/**
 * The tile names in `grid` that break a word across two lines other than after a hyphen, and those
 * cut short by an ellipsis, over the tiles shown and copies of the first carrying `extraNames`.
 */
export function tileNameProblems(
  page: Page,
  grid: string,
  extraNames: readonly string[] = LONG_WORD_NAMES,
): Promise<{ broken: string[]; cut: string[] }> {
  return page.evaluate(
    ({ grid, extraNames }) => {
      const container = document.querySelector(grid)!;
      const first = container.querySelector('.cube-tile')!;
      const copies = extraNames.map((name) => {
        const copy = first.cloneNode(true) as HTMLElement;
        copy.querySelector('.cube-tile__name')!.textContent = name;
        container.append(copy);
        return copy;
      });
      const broken: string[] = [];
      const cut: string[] = [];
      for (const name of container.querySelectorAll<HTMLElement>('.cube-tile__name')) {
        const text = name.firstChild as Text;
        // A line may end after a hard hyphen ("Knight-" / "Errant"), as type always may; never
        // inside a word or a part of a hyphenated one.
        for (const word of (name.textContent ?? '').matchAll(/[^\s-]+-*/g)) {
          const range = document.createRange();
          range.setStart(text, word.index);
          range.setEnd(text, word.index + word[0].length);
          const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
          if (lines.size > 1) broken.push(`${name.textContent}: ${word[0]}`);
        }
        if (name.scrollWidth > name.clientWidth + 1) cut.push(name.textContent ?? '');
      }
      copies.forEach((copy) => copy.remove());
      return { broken, cut };
    },
    { grid, extraNames },
  );
}

/**
 * A draft of four at its bracket, as the services and the local store keep it: the user and three
 * dev players with 40-card decks, round 1 to play, the user's match first.
 */
export function bracketDraft(
  id: string,
  user: { id: string; name: string },
  engine: 'tabletop' | 'forge',
  now: number,
) {
  const deck = (names: string[]) => [...names, ...Array.from({ length: 40 - names.length }, () => 'Island')];
  const player = (playerId: string, name: string, bot: boolean, cards: string[]) => ({
    id: playerId,
    name,
    avatar: name.slice(0, 2).toUpperCase(),
    bot,
    pool: cards.filter((card) => card !== 'Island'),
    deck: cards,
    ready: true,
  });
  const match = (n: number, players: [string, string]) => ({
    id: `${id}-r1-m${n}`,
    round: 1,
    players,
    votes: {},
    winnerId: null,
    seed: 70 + n,
  });
  return {
    id,
    name: 'Bracket Night',
    hostId: user.id,
    size: 4,
    engine,
    seed: 7,
    phase: 'playing' as const,
    round: 3,
    pick: 15,
    players: [
      player(user.id, user.name, false, deck(['Lightning Bolt', 'Counterspell', 'Brainstorm'])),
      player('bot-1', 'DEV 1', true, deck(['Swords to Plowshares', 'Mox Pearl'])),
      player('bot-2', 'DEV 2', true, deck(['Dark Ritual'])),
      player('bot-3', 'DEV 3', true, deck(['Giant Growth'])),
    ],
    stock: [],
    packs: [],
    pending: {},
    matches: [match(0, [user.id, 'bot-1']), match(1, ['bot-2', 'bot-3'])],
    revision: 1,
    championId: null,
    lastActivityAt: now,
  };
}
