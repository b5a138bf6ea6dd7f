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
