// The table board in Chromium on a full four-seat online table: 400 cards (100 on the battlefields),
// 40 arrows and 30 attachments, folded from the fake services' history.
// Run: cd web && npx vitest bench --run --config vitest.bench.config.ts tableView
// Figures: the time from a double-click on a battlefield card to its tapped (rotated) element in the
// DOM and to the next frame, beside the floor of a bare element that toggles its own class on the
// same event, alternating, p50/p99 over all taps; and the table's React commits during 10 s of idle
// polling (goal: none).
import { bench, describe } from 'vitest';
import { startFakeServices } from '../../web/platform/testing/fakeServices';
import { battlefieldPlacements } from '../../web/table/view/placement';
import { launchChromium } from '../../tests/e2e/support';
import { buildTableHarness, serveTableHarness } from '../../tests/e2e/tableHarness';

const ROUNDS = 300;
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
      actions.push({ type: 'MOVE_CARD', cardId, zone: 'battlefield', x: 10 + (i % 5) * 18, y: 15 + Math.floor(i / 5) * 17, zIndex: i });
    }
  });
  for (let k = 0; k < 30; k += 1) {
    const seat = seats[k % 4];
    const n = Math.floor(k / 4);
    actions.push({ type: 'ATTACH_CARD', cardId: `${seat}-card-${10 + n}`, targetCardId: `${seat}-card-${n}` });
  }
  for (let k = 0; k < 40; k += 1) {
    const to = k % 5 === 0 ? { kind: 'player', id: seats[(k + 1) % 4] } : { kind: 'card', id: onField[(k * 7 + 3) % onField.length] };
    actions.push({ type: 'ADD_ARROW', arrow: { id: `arrow-${k}`, from: { kind: 'card', id: onField[(k * 13) % onField.length] }, to } });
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

  // Own battlefield cards, each tapped and untapped in turn.
  await page.evaluate(() => (window.__tableHarness.renderMs = []));
  const ids = Array.from({ length: 25 }, (_, i) => `${ada.user.id}-card-${i}`);
  const taps = await page.evaluate(
    async ({ ids, rounds }) => {
      const floor = document.createElement('div');
      floor.textContent = 'floor';
      document.body.append(floor);
      floor.addEventListener('dblclick', () => floor.classList.toggle('tapped'));
      const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      async function measure(target: () => Element): Promise<[number, number]> {
        const before = target().classList.contains('tapped');
        const t0 = performance.now();
        const changed = new Promise<number>((resolve) => {
          const observer = new MutationObserver(() => {
            if (target().classList.contains('tapped') === before) return;
            observer.disconnect();
            resolve(performance.now());
          });
          observer.observe(document.body, { attributes: true, subtree: true, attributeFilter: ['class'] });
        });
        target().dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
        const t1 = await changed;
        const t2 = await nextFrame();
        return [t1 - t0, t2 - t0];
      }
      const samples = { tableDom: [] as number[], tableFrame: [] as number[], floorDom: [] as number[], floorFrame: [] as number[] };
      for (let round = 0; round < rounds; round += 1) {
        const id = ids[round % ids.length];
        const card = () => document.querySelector(`[data-card-id="${id}"]`)!;
        // A player taps now and then, not in a burst: each tap's send settles before the next.
        await new Promise((resolve) => setTimeout(resolve, 100));
        const order = round % 2 === 0 ? ['table', 'floor'] : ['floor', 'table'];
        for (const which of order) {
          const [dom, frame] = await measure(which === 'table' ? card : () => floor);
          samples[`${which}Dom` as 'tableDom'].push(dom);
          samples[`${which}Frame` as 'tableFrame'].push(frame);
        }
      }
      return samples;
    },
    { ids, rounds: ROUNDS },
  );

  const renderMs = await page.evaluate(() => window.__tableHarness.renderMs);
  // Let every send arrive and be confirmed, then count commits while the table only polls.
  const posts = () => services.requests.filter((r) => r.method === 'POST' && r.path === `/games/${GAME}/actions`).length;
  const setupPosts = layout(seats).length;
  while (posts() < setupPosts + ROUNDS) await page.waitForTimeout(100);
  await page.waitForTimeout(1_000);
  const pollsBefore = services.requests.filter((r) => r.method === 'GET' && r.path.startsWith(`/games/${GAME}/actions`)).length;
  await page.evaluate(() => (window.__tableHarness.commits = 0));
  await page.waitForTimeout(10_000);
  const idleCommits = await page.evaluate(() => window.__tableHarness.commits);
  const idlePolls = services.requests.filter((r) => r.method === 'GET' && r.path.startsWith(`/games/${GAME}/actions`)).length - pollsBefore;

  const line = (name: string, samples: number[]) =>
    `  ${name.padEnd(34)} p50 ${percentile(samples, 50).toFixed(2).padStart(6)}  p99 ${percentile(samples, 99).toFixed(2).padStart(6)}`;
  console.log(`four-seat online table: 400 cards, ${shown.cards} on the battlefields (${shown.attached} attached), 40 arrows`);
  console.log(`tap (double-click) to rotated card, ${ROUNDS} alternating rounds, 100 ms apart (ms):`);
  console.log(line('table card, DOM changed', taps.tableDom));
  console.log(line('bare element (floor), DOM changed', taps.floorDom));
  console.log(line('table card, next frame', taps.tableFrame));
  console.log(line('bare element (floor), next frame', taps.floorFrame));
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
