// axe-core inside the page: the serious and critical violations of what is on screen now.
import { createRequire } from 'node:module';
import path from 'node:path';
import type { Page } from 'playwright-core';
import type { PageDriver } from './pageDriver';

const require = createRequire(path.resolve(import.meta.dirname, '../../web/package.json'));
const axeSource: string = require('axe-core').source;

/** Runs axe on the page and returns one line per serious or critical violation. */
export async function seriousViolations(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
  const results = await page.evaluate(async () => {
    const axe = (
      window as unknown as {
        axe: {
          run(): Promise<{ violations: Array<{ id: string; impact: string; nodes: Array<{ target: unknown }> }> }>;
        };
      }
    ).axe;
    return (await axe.run()).violations;
  });
  return results
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => JSON.stringify(n.target)).join(', ')}`);
}

/**
 * The same check through a page driver, so that it runs in the real window too: axe's source goes
 * into the page as an argument and is evaluated there once.
 */
export async function seriousViolationsIn(page: PageDriver): Promise<string[]> {
  const results = await page.evaluate(async (source) => {
    if (!('axe' in window)) (0, eval)(source);
    const axe = (
      window as unknown as {
        axe: {
          run(): Promise<{ violations: Array<{ id: string; impact: string; nodes: Array<{ target: unknown }> }> }>;
        };
      }
    ).axe;
    return (await axe.run()).violations.map(({ id, impact, nodes }) => ({
      id,
      impact,
      targets: nodes.map((n) => JSON.stringify(n.target)),
    }));
  }, axeSource);
  return results
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.targets.join(', ')}`);
}
