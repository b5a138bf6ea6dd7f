// The table board in Chromium on a full four-seat online table: 400 cards (100 on the battlefields),
// 40 arrows and 30 attachments, folded from the fake services' history.
// Run: cd web && npx vitest bench --run --config vitest.bench.config.ts tableView
// Figures: a real double-click on an own battlefield card, sent through the browser's input as a
// mouse does (Chromium turns it into pointerdown, mousedown, pointerup, mouseup, click, pointerdown,
// mousedown, pointerup, mouseup, click, dblclick), timed from the first pointerdown to the tapped
// (rotated) card in the DOM and to the next frame, beside a bare element given the same input that
// toggles its own class on dblclick, alternating, p50/p99 over all double-clicks and the ratio per
// round; the table's React commits and render time per double-click; and the table's commits
// during 10 s of idle polling (goal: none).
import { bench, describe } from 'vitest';
import { startFakeServices } from '../../web/platform/testing/fakeServices';
import { battlefieldPlacements } from '../../web/table/view/placement';
import { launchChromium } from '../../tests/e2e/support';
import { buildTableHarness, serveTableHarness } from '../../tests/e2e/tableHarness';

const ROUNDS = 200;

interface TapTiming {
  dom: number;
  frame: number;
  commits: number;
  renderMs: number;
}

declare global {
  interface Window {
    __tap: Promise<TapTiming>;
  }
}
const GAME = 'bench-table';

const percentile = (samples: number[], p: number) => {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

async function register(base: string, name: string) {
  const answer = await fetch(`${base}/register`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: `${name}@example.test`, username: name, displayName: name, password: 'secret-pass' }),
  });
  return (await answer.json()) as { user: { id: string }; token: string };
}

/** The actions that lay out the table: 25 battlefield cards a seat, 30 attachments, 40 arrows, an opening hand. */
function layout(seats: string[]): unknown[] {
  const actions: unknown[] = [];
  const onField: string[] = [];
  seats.forEach((seat) => {
    for (let i = 0; i < 25; i += 1) {
      const cardId = `${seat}-card-${i}`;
      onField.push(cardId);
      actions.push({
        type: 'MOVE_CARD',
        cardId,
        zone: 'battlefield',
        x: 10 + (i % 5) * 18,
        y: 15 + Math.floor(i / 5) * 17,
        zIndex: i,
      });
    }
  });
  for (let k = 0; k < 30; k += 1) {
    const seat = seats[k % 4];
    const n = Math.floor(k / 4);
    actions.push({ type: 'ATTACH_CARD', cardId: `${seat}-card-${10 + n}`, targetCardId: `${seat}-card-${n}` });
  }
  for (let k = 0; k < 40; k += 1) {
    const to =
      k % 5 === 0
        ? { kind: 'player', id: seats[(k + 1) % 4] }
        : { kind: 'card', id: onField[(k * 7 + 3) % onField.length] };
    actions.push({
      type: 'ADD_ARROW',
      arrow: { id: `arrow-${k}`, from: { kind: 'card', id: onField[(k * 13) % onField.length] }, to },
    });
  }
  actions.push({ type: 'DRAW_CARD', playerId: seats[0], count: 7 });
  return actions;
}

const services = await startFakeServices();
buildTableHarness();
const server = await serveTableHarness(services.base);
const chromium = await launchChromium();
try {
  const ada = await register(services.base, 'ada');
  const ben = await register(services.base, 'ben');
  const seats = [ada.user.id, ben.user.id, 'bot-1', 'bot-2'];
  for (const [i, action] of layout(seats).entries()) {
    await fetch(`${services.base}/games/${GAME}/actions`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${ada.token}` },
      body: JSON.stringify({ clientActionId: `setup-${i}`, action }),
    });
  }

  const page = await chromium.browser.newPage({ viewport: { width: 1600, height: 1000 } });
  await page.route('https://**', (route) => route.abort());
  const query = new URLSearchParams({
    online: '1',
    identity: 'ada@example.test',
    password: 'secret-pass',
    game: GAME,
    humans: `${ada.user.id}:Ada,${ben.user.id}:Ben`,
  });
  await page.goto(`${server.url}?${query}`);
  await page.locator('.game-sync-notice').waitFor({ state: 'detached' });
  await page.locator('.commander-battlefield .attached').first().waitFor();
  const shown = await page.evaluate(() => ({
    cards: document.querySelectorAll('.commander-battlefield [data-card-id]').length,
    attached: document.querySelectorAll('.commander-battlefield .attached').length,
  }));

  // Own battlefield cards, each tapped and untapped in turn, and a bare element beside the table,
  // each given the same real double-click through the browser's input: press, release, press,
  // release (Chromium makes of it pointerdown, mousedown, pointerup, mouseup, click, twice, and
  // dblclick). The pointer rests on the target first, as a hand does, so hovering is not timed.
  await page.evaluate(() => {
    const floor = document.createElement('div');
    floor.id = 'bench-floor';
    floor.textContent = 'floor';
    floor.style.cssText =
      'position: fixed; left: 4px; bottom: 4px; width: 60px; height: 40px; z-index: 5000; background: #334; user-select: none;';
    floor.addEventListener('dblclick', () => floor.classList.toggle('tapped'));
    document.body.append(floor);
  });
  const ids = Array.from({ length: 25 }, (_, i) => `${ada.user.id}-card-${i}`);
  /** A point where the element is drawn on top: its centre, else a point nearer a corner. */
  const pointOn = (selector: string) =>
    page.evaluate((sel) => {
      const el = document.querySelector(sel)!;
      const r = el.getBoundingClientRect();
      for (const [fx, fy] of [
        [0.5, 0.5],
        [0.3, 0.3],
        [0.7, 0.3],
        [0.3, 0.7],
        [0.7, 0.7],
        [0.15, 0.15],
        [0.85, 0.85],
      ]) {
        const x = r.left + r.width * fx;
        const y = r.top + r.height * fy;
        if (el.contains(document.elementFromPoint(x, y))) return { x, y };
      }
      return null;
    }, selector);
  const settle = () =>
    page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 30)))),
    );

  /** Milliseconds from the first pointerdown to the target's class change and to the next frame after it. */
  async function doubleClick(selector: string, at: { x: number; y: number }) {
    await page.mouse.move(at.x, at.y);
    await settle();
    await page.evaluate((sel) => {
      const target = document.querySelector(sel)!;
      const before = target.classList.contains('tapped');
      const commits = window.__tableHarness.renderMs.length;
      window.__tap = new Promise((resolve) => {
        let t0 = 0;
        window.addEventListener('pointerdown', () => (t0 = performance.now()), { capture: true, once: true });
        const observer = new MutationObserver(() => {
          const now = document.querySelector(sel)!;
          if (now.classList.contains('tapped') === before) return;
          const t1 = performance.now();
          observer.disconnect();
          requestAnimationFrame(() => {
            const ms = window.__tableHarness.renderMs.slice(commits);
            resolve({
              dom: t1 - t0,
              frame: performance.now() - t0,
              commits: ms.length,
              renderMs: ms.reduce((a, b) => a + b, 0),
            });
          });
        });
        observer.observe(document.body, { attributes: true, subtree: true, attributeFilter: ['class'] });
      });
    }, selector);
    await page.mouse.down({ clickCount: 1 });
    await page.mouse.up({ clickCount: 1 });
    await page.mouse.down({ clickCount: 2 });
    await page.mouse.up({ clickCount: 2 });
    return page.evaluate(() => window.__tap);
  }

  await page.evaluate(() => (window.__tableHarness.renderMs = []));
  const taps = {
    tableDom: [] as number[],
    tableFrame: [] as number[],
    floorDom: [] as number[],
    floorFrame: [] as number[],
    commits: [] as number[],
    renderMs: [] as number[],
  };
  const ratios = { dom: [] as number[], frame: [] as number[] };
  const floorAt = (await pointOn('#bench-floor'))!;
  let next = 0;
  for (let round = 0; round < ROUNDS; round += 1) {
    // The next card in turn that is drawn on top somewhere (an attached card may lie under its parent).
    let card = '';
    let cardAt: { x: number; y: number } | null = null;
    while (!cardAt) {
      if (next > (round + 1) * ids.length) throw new Error('no own battlefield card is drawn on top anywhere');
      card = `.commander-battlefield [data-card-id="${ids[next % ids.length]}"]`;
      next += 1;
      cardAt = await pointOn(card);
    }
    // A player taps now and then, not in a burst: each tap's send settles before the next.
    await page.waitForTimeout(100);
    const order = round % 2 === 0 ? ['table', 'floor'] : ['floor', 'table'];
    const got: Record<string, TapTiming> = {};
    for (const which of order)
      got[which] = which === 'table' ? await doubleClick(card, cardAt) : await doubleClick('#bench-floor', floorAt);
    taps.tableDom.push(got.table.dom);
    taps.tableFrame.push(got.table.frame);
    taps.floorDom.push(got.floor.dom);
    taps.floorFrame.push(got.floor.frame);
    taps.commits.push(got.table.commits);
    taps.renderMs.push(got.table.renderMs);
    ratios.dom.push(got.table.dom / got.floor.dom);
    ratios.frame.push(got.table.frame / got.floor.frame);
  }

  const renderMs = await page.evaluate(() => window.__tableHarness.renderMs);
  // Let every send arrive and be confirmed, then count commits while the table only polls.
  const posts = () =>
    services.requests.filter((r) => r.method === 'POST' && r.path === `/games/${GAME}/actions`).length;
  const setupPosts = layout(seats).length;
  while (posts() < setupPosts + taps.tableDom.length) await page.waitForTimeout(100);
  await page.waitForTimeout(1_000);
  const pollsBefore = services.requests.filter(
    (r) => r.method === 'GET' && r.path.startsWith(`/games/${GAME}/actions`),
  ).length;
  await page.evaluate(() => (window.__tableHarness.commits = 0));
  await page.waitForTimeout(10_000);
  const idleCommits = await page.evaluate(() => window.__tableHarness.commits);
  const idlePolls =
    services.requests.filter((r) => r.method === 'GET' && r.path.startsWith(`/games/${GAME}/actions`)).length -
    pollsBefore;

  const line = (name: string, samples: number[], unit = '') =>
    `  ${name.padEnd(44)} p50 ${percentile(samples, 50).toFixed(2).padStart(6)}${unit}  p99 ${percentile(samples, 99).toFixed(2).padStart(6)}${unit}`;
  const n = taps.tableDom.length;
  console.log(
    `four-seat online table: 400 cards, ${shown.cards} on the battlefields (${shown.attached} attached), 40 arrows`,
  );
  console.log(
    `real double-click (press, release, press, release through the browser's input) to the tap drawn, ${n} alternating rounds, 100 ms apart; from the first pointerdown (ms):`,
  );
  console.log(line('table card, DOM changed', taps.tableDom));
  console.log(line('bare element, DOM changed', taps.floorDom));
  console.log(line('table card, next frame (tap drawn)', taps.tableFrame));
  console.log(line('bare element, next frame (tap drawn)', taps.floorFrame));
  console.log(line('table / bare element, DOM changed (per round)', ratios.dom, 'x'));
  console.log(line('table / bare element, tap drawn (per round)', ratios.frame, 'x'));
  console.log(
    `  ratio of the distributions, tap drawn: p50 ${(percentile(taps.tableFrame, 50) / percentile(taps.floorFrame, 50)).toFixed(2)}x  p99 ${(percentile(taps.tableFrame, 99) / percentile(taps.floorFrame, 99)).toFixed(2)}x (goal: at most 2x)`,
  );
  console.log(line("table's React commits per double-click", taps.commits));
  console.log(line("table's React render time per double-click (ms)", taps.renderMs));
  console.log(line(`React render time of the table's ${renderMs.length} commits`, renderMs));
  console.log(`idle polling for 10 s: ${idlePolls} polls, ${idleCommits} table commits (goal: 0)`);
} finally {
  await chromium.close();
  await server.stop();
  await services.close();
}

// The per-draw placement work of one battlefield, for the record beside the browser figures.
describe('battlefield placement', () => {
  const cards = Array.from({ length: 25 }, (_, i) => ({
    id: `c${i}`,
    attachedTo: i >= 10 && i < 18 ? `c${i - 10}` : null,
    battlefieldX: 10 + (i % 5) * 18,
    battlefieldY: 15 + Math.floor(i / 5) * 17,
    zIndex: i,
  })) as never[];
  bench('battlefieldPlacements, 25 cards with 8 attached', () => void battlefieldPlacements(cards, true));
});
