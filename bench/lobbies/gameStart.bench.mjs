// Benchmark of a game start's card lookups in Chromium: four 100-card decks (about 260 distinct
// names) against an installed 35,000-card catalog. The application's start step (`lobbyGame` with
// `lookupCards`) runs alternating with the floor, the same keys read in one IndexedDB transaction,
// and, for scale, a read that opens a connection per name. Prints p50/p99 over all operations.
//
//   cd web && node ../bench/lobbies/gameStart.bench.mjs        (QM_BENCH_ROUNDS, QM_CHROMIUM)
import { createServer } from 'node:http';
import path from 'node:path';
import { buildPage, chromiumLaunchOptions, require } from '../catalog/common.mjs';

const here = import.meta.dirname;
const playwright = await import(require.resolve('playwright-core'));
const chromium = playwright.chromium ?? playwright.default.chromium;

const rounds = Number(process.env.QM_BENCH_ROUNDS ?? 300);
const perNameRounds = Math.max(1, Math.floor(rounds / 10));

const script = await buildPage('es', path.join(here, 'page.ts'));

const server = createServer((request, response) => {
  if (request.url === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<!doctype html><title>loading</title><script type="module" src="/bench.js"></script>');
  } else if (request.url === '/bench.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end(script);
  } else {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const browser = await chromium.launch(chromiumLaunchOptions);
try {
  const page = await browser.newPage();
  const installStarted = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.title === 'ready', undefined, { timeout: 300_000 });
  const names = await page.evaluate(() => window.benchNames);
  console.log(
    `catalog: 35,000 records written in ${Date.now() - installStarted} ms; game start: 4 decks of 100 cards, ${names} distinct names`,
  );

  const times = { start: [], floor: [], 'per-name': [] };
  const found = {};
  const run = async (kind) => {
    const result = await page.evaluate((k) => window.runLookupBench(k), kind);
    times[kind].push(result.ms);
    found[kind] = result.found;
  };
  // Warm-up, not counted.
  for (const kind of ['start', 'floor', 'per-name']) await page.evaluate((k) => window.runLookupBench(k), kind);
  for (let round = 0; round < rounds; round++) {
    for (const kind of round % 2 ? ['floor', 'start'] : ['start', 'floor']) await run(kind);
    if (round % 10 === 0) await run('per-name');
  }
  const quantile = (list, q) => {
    const sorted = [...list].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  };
  const p50 = (kind) => quantile(times[kind], 0.5);
  for (const [kind, label] of [
    ['start', 'game start (lobbyGame + lookupCards)'],
    ['floor', 'floor: one transaction, same keys'],
    ['per-name', 'one connection per name'],
  ]) {
    console.log(
      `${label.padEnd(40)} n=${String(times[kind].length).padStart(4)}  p50 ${p50(kind).toFixed(2).padStart(7)} ms  p99 ${quantile(times[kind], 0.99).toFixed(2).padStart(7)} ms  (${found[kind]} found)`,
    );
  }
  console.log(
    `game start / floor at p50: ${(p50('start') / p50('floor')).toFixed(2)}x; one connection per name / floor: ${(p50('per-name') / p50('floor')).toFixed(2)}x`,
  );
} finally {
  await browser.close();
  server.close();
}
