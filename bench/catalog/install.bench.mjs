// Benchmark of the card catalog install in Chromium: a generated 35,000-card bulk file of about
// 110 MB of JSON lines, installed by the application's `installCardCatalog` and, alternating in
// the same run, by the best raw pipeline (streamed gunzip and parse, the same records, batched
// puts), and once more over a complete catalog (the staging store then replaces it). Each run
// gets a fresh browser and profile; it prints the install time and the renderer's memory growth
// (peak resident size during the run less the resident size before it).
// window.bench.mjs runs the same in the desktop window.
//
//   cd web && node ../bench/catalog/install.bench.mjs        (QM_BENCH_ROUNDS, QM_BENCH_CARDS, QM_CHROMIUM)
import { createServer } from 'node:http';
import {
  alternate,
  buildPage,
  chromiumLaunchOptions,
  bulkFile,
  descendants,
  peakGrowth,
  report,
  require,
  resetPeaks,
  treeCpu,
} from './common.mjs';

const playwright = await import(require.resolve('playwright-core'));
const chromium = playwright.chromium ?? playwright.default.chromium;

const { gz, bytes } = bulkFile();
const script = await buildPage('es');

const server = createServer((request, response) => {
  const url = new URL(request.url ?? '/', 'http://127.0.0.1');
  if (url.pathname === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(
      '<!doctype html><title>loading</title><script type="module" src="/bench.js"></script>' +
        '<script type="module">document.title = "ready";</script>',
    );
  } else if (url.pathname === '/bench.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    response.end(script);
  } else if (url.pathname === '/bulk-data') {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(
      JSON.stringify({
        data: [
          {
            type: 'oracle_cards',
            updated_at: 'bench',
            size: bytes,
            compressed_size: gz.length,
            jsonl_download_uri: `${origin}oracle-cards.jsonl.gz`,
          },
        ],
      }),
    );
  } else if (url.pathname === '/oracle-cards.jsonl.gz') {
    response.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': gz.length });
    response.end(gz);
  } else {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}/`;
const service = { apiBase: origin.slice(0, -1), fileUrl: `${origin}oracle-cards.jsonl.gz` };

async function run(kind) {
  const server = await chromium.launchServer(chromiumLaunchOptions);
  try {
    const browser = await chromium.connect(server.wsEndpoint());
    const page = await browser.newPage();
    await page.goto(origin);
    await page.waitForFunction(() => document.title === 'ready');
    // A re-install replaces a complete catalog that an untimed install put there first.
    if (kind === 'reinstall') await page.evaluate((s) => window.runCatalogBench('install', s), service);
    const browserPid = server.process().pid;
    const before = resetPeaks(descendants(browserPid, (cmdline) => cmdline.includes('--type=renderer')));
    const cpuBefore = treeCpu(browserPid);
    const result = await page.evaluate(
      ([k, s]) => window.runCatalogBench(k, s),
      [kind === 'raw' ? 'raw' : 'install', service],
    );
    const cpu = treeCpu(browserPid) - cpuBefore;
    const growth = peakGrowth(before);
    await browser.close();
    return { ...result, cpu, growth };
  } finally {
    await server.close();
  }
}

const results = await alternate(run, (result) => `${(result.growth / 1e6).toFixed(0).padStart(4)} MB renderer growth`);
server.close();
report(results, bytes, 'memory');
