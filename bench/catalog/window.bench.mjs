// The card catalog install benchmark in the desktop window (WebKitGTK, where users run it): the same
// generated 35,000-card bulk file as install.bench.mjs, installed inside the application's own page
// by `installCardCatalog` and, alternating in the same run, by the raw pipeline, and once more over
// a complete catalog. The page side (page.ts) is injected through WebDriver into the page the
// executable serves; the file comes from the loopback card-service stub under the service's own
// host name, through the test build's CONNECT proxy seam, so both pipelines fetch what users fetch.
// Each run starts a fresh display, executable and profile. Memory is the web process's peak resident
// size during the run less its resident size before it; WebKit keeps IndexedDB in the network
// process, whose growth is printed beside it.
//
//   cd web && node ../bench/catalog/window.bench.mjs    (QM_BENCH_ROUNDS, QM_BENCH_CARDS; QM_EXECUTABLE, a build
//   with -DQM_TEST_FAULTS=ON, default build/src/app/quillmere)
import { rmSync } from 'node:fs';
import path from 'node:path';
import {
  alternate,
  buildPage,
  bulkFile,
  descendants,
  hostCacheDir,
  importHost,
  peakGrowth,
  percentile,
  report,
  resetPeaks,
  rounds,
  statusBytes,
  treeCpu,
  web,
} from './common.mjs';

// The helpers are TypeScript: bundled for node under web/, where their packages resolve.
const { CARD_SERVICE_HOST, FILE_PATH, startCardServiceStub, startConnectProxy, startRealWindow } = await importHost(
  path.join(import.meta.dirname, 'windowHost.ts'),
  'qm-catalog-window-bench',
);

const { gz, bytes } = bulkFile();
const script = await buildPage('iife');
const service = { apiBase: `https://${CARD_SERVICE_HOST}`, fileUrl: `https://${CARD_SERVICE_HOST}${FILE_PATH}` };
const stub = await startCardServiceStub();
stub.serveFile(gz);
const proxy = await startConnectProxy(stub.port);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Runs one pipeline in the page and waits for it, polling (a script call may not last minutes). */
async function inPage(driver, kind) {
  await driver.executeScript(
    `window.catalogBenchOutcome = null;
    window.runCatalogBench(arguments[0], arguments[1]).then((value) => { window.catalogBenchOutcome = value; },
      (error) => { window.catalogBenchOutcome = { error: String(error) }; });`,
    kind,
    service,
  );
  for (;;) {
    await sleep(250);
    const outcome = await driver.executeScript('return window.catalogBenchOutcome;');
    if (outcome?.error) throw new Error(`the ${kind} run failed: ${outcome.error}`);
    if (outcome) return outcome;
  }
}

async function run(kind) {
  const realWindow = await startRealWindow({ env: { QM_TEST_HTTPS_PROXY: `http://127.0.0.1:${proxy.port}` } });
  try {
    const session = await realWindow.open({ acceptInsecureCerts: true });
    const { driver } = session;
    await session.page.goto('/');
    await driver.wait(
      () =>
        driver.executeScript(
          'return document.readyState === "complete" && !!document.querySelector(".card-download__panel");',
        ),
      30_000,
    );
    await driver.executeScript(script);
    if (kind === 'reinstall') await inPage(driver, 'install');
    const [app] = descendants(process.pid, (cmdline) => path.basename(cmdline.split('\0')[0]) === 'quillmere');
    if (!app) throw new Error('the executable is not running');
    const webProcesses = descendants(app, (cmdline) => cmdline.includes('WebKitWebProcess'));
    // The page may still be settling after its start; the run begins once its size holds still.
    for (let last = 0, i = 0; i < 60; i++) {
      await sleep(500);
      const now = statusBytes(webProcesses[0], 'VmRSS');
      if (Math.abs(now - last) < 2e6) break;
      last = now;
    }
    const webProcess = resetPeaks(webProcesses);
    const networkProcess = resetPeaks(descendants(app, (cmdline) => cmdline.includes('WebKitNetworkProcess')));
    const cpuBefore = treeCpu(app);
    const result = await inPage(driver, kind === 'reinstall' ? 'install' : kind);
    const cpu = treeCpu(app) - cpuBefore;
    const growth = peakGrowth(webProcess);
    const network = peakGrowth(networkProcess);
    await session.close();
    return { ...result, cpu, growth, network };
  } finally {
    await realWindow.stop();
  }
}

try {
  const results = await alternate(
    run,
    (result) =>
      `${(result.growth / 1e6).toFixed(0).padStart(4)} MB web process growth ${(result.network / 1e6).toFixed(0).padStart(4)} MB network process growth`,
  );
  report(results, bytes, 'web process');
  const network = (kind) => Math.max(...results[kind].map((r) => r.network));
  console.log(
    `network process (IndexedDB) growth, max: install ${(network('install') / 1e6).toFixed(0)} MB, raw ${(network('raw') / 1e6).toFixed(0)} MB, re-install ${(network('reinstall') / 1e6).toFixed(0)} MB`,
  );
  // What the engine's own streaming costs: the same download through DecompressionStream, dropped.
  const gunzip = [];
  for (let round = 0; round < rounds; round++) gunzip.push(await run('gunzip'));
  const growths = gunzip.map((r) => r.growth);
  const most = Math.max(...growths);
  console.log(
    `gunzip alone (${gunzip[0].records.toLocaleString('en-US')} bytes dropped) over ${rounds} runs: web process growth p50 ${(percentile(growths, 50) / 1e6).toFixed(0)} MB, max ${(most / 1e6).toFixed(0)} MB = ${(most / bytes).toFixed(2)}x the JSON size`,
  );
} finally {
  await proxy.stop();
  await stub.stop();
  rmSync(hostCacheDir('qm-catalog-window-bench'), { recursive: true, force: true });
}
