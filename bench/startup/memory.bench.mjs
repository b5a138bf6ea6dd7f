// Memory of the desktop program in the real window (WebKitGTK under Xvfb with openbox), beside the
// minimal WebKitGTK program (minimal_webview.cpp) showing its one small page on the same display.
//
// At rest: each program starts with a fresh profile, shows its first page and is left alone until its
// resident size holds still; then the resident (Rss) and proportional (Pss) sizes of its process tree
// and of each process (the program, WebKitWebProcess, WebKitNetworkProcess) are read from
// /proc/<pid>/smaps_rollup. The two programs alternate, one running at a time, so neither shares pages
// with the other. The minimal program runs twice a round: with the environment the program gives its
// web process, so that the ratio counts only what the program and its page add, and with WebKit's
// defaults. The program is the test build started by WebKitWebDriver (QM_TEST_AUTOMATION=1),
// showing what a first start shows: the card library offer over the sign-in screen.
//
// After a game: a fresh start is driven through the window to a local four-seat game (a user, an
// imported deck, a lobby with three bots), and 200 table actions are played with the mouse and keys
// (draw, play, life, mana, chat). The web process is read at rest before the game and once the
// page holds still after it.
//
//   cd web && node ../bench/startup/memory.bench.mjs   (QM_BENCH_ROUNDS, default 5 alternating rounds;
//   QM_BENCH_GAMES, default 2; QM_BENCH_ACTIONS, default 200; QM_EXECUTABLE, a build with
//   -DQM_TEST_FAULTS=ON, default build/src/app/quillmere; QM_MINIMAL_EXECUTABLE, default
//   build/bench/startup/startup_minimal_webview from -DQM_BUILD_BENCH=ON)
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { descendants, hostCacheDir, importHost, percentile, web } from '../catalog/common.mjs';

const top = path.resolve(import.meta.dirname, '../..');
process.env.QM_EXECUTABLE ??= path.join(top, 'build/src/app/quillmere');
const minimal = process.env.QM_MINIMAL_EXECUTABLE ?? path.join(top, 'build/bench/startup/startup_minimal_webview');
const rounds = Number(process.env.QM_BENCH_ROUNDS ?? 5);
const games = Number(process.env.QM_BENCH_GAMES ?? 2);
const actions = Number(process.env.QM_BENCH_ACTIONS ?? 200);

const { startRealWindow, startFourSeatGame, playTableActions } = await importHost(
  path.join(import.meta.dirname, 'memoryHost.ts'),
  'qm-memory-bench',
  [/^selenium-webdriver/, /^playwright/],
);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const MiB = 1024 * 1024;

/** Rss and Pss of one process in bytes, from smaps_rollup; zeros once it has ended. */
function sizes(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0) * 1024;
    return { rss: field('Rss'), pss: field('Pss') };
  } catch {
    return { rss: 0, pss: 0 };
  }
}

const kindOf = (pid, root) => {
  if (pid === root) return 'main';
  const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  return cmdline.includes('WebKitWebProcess') ? 'web' : cmdline.includes('WebKitNetworkProcess') ? 'network' : 'other';
};

/** The tree's sizes by kind of process and in all. */
function treeSizes(root) {
  const by = {
    main: { rss: 0, pss: 0 },
    web: { rss: 0, pss: 0 },
    network: { rss: 0, pss: 0 },
    other: { rss: 0, pss: 0 },
  };
  for (const pid of descendants(root)) {
    let kind;
    try {
      kind = kindOf(pid, root);
    } catch {
      continue;
    }
    const { rss, pss } = sizes(pid);
    by[kind].rss += rss;
    by[kind].pss += pss;
  }
  const tree = Object.values(by).reduce((sum, s) => ({ rss: sum.rss + s.rss, pss: sum.pss + s.pss }), {
    rss: 0,
    pss: 0,
  });
  return { ...by, tree };
}

/** Waits at least `minimumMs`, then until the tree's Rss moves less than 1 MiB over three seconds (at most a minute). */
async function settle(root, minimumMs = 8000) {
  await sleep(minimumMs);
  const samples = [];
  for (let i = 0; i < 60; i++) {
    samples.push(treeSizes(root).tree.rss);
    if (samples.length >= 4) {
      const last = samples.slice(-4);
      if (Math.max(...last) - Math.min(...last) < MiB) break;
    }
    await sleep(1000);
  }
  return treeSizes(root);
}

const appOf = () => {
  const [app] = descendants(process.pid, (cmdline) => path.basename(cmdline.split('\0')[0]) === 'quillmere');
  if (!app) throw new Error('the executable is not running');
  return app;
};

/** Starts the program in a fresh window and profile and waits for its first screen. */
async function startProgram() {
  const realWindow = await startRealWindow();
  try {
    const session = await realWindow.open();
    await session.page.goto('/');
    await session.driver.wait(
      () =>
        session.driver.executeScript(
          'return document.readyState === "complete" && !!document.querySelector(".card-download__panel");',
        ),
      30_000,
    );
    return { realWindow, session, app: appOf() };
  } catch (error) {
    await realWindow.stop();
    throw error;
  }
}

async function programAtRest() {
  const { realWindow, app } = await startProgram();
  try {
    return await settle(app);
  } finally {
    await realWindow.stop();
  }
}

/**
 * The minimal program on a display of the same harness, with its own fresh profile: with the
 * environment the program gives its web process (painting without a thread pool), so the two differ
 * only in what the program and its page add, or with WebKit's defaults.
 */
async function minimalAtRest(defaults) {
  const realWindow = await startRealWindow();
  const home = mkdtempSync(path.join(os.tmpdir(), 'qm-memory-minimal-'));
  const child = spawn(minimal, [], {
    env: {
      ...process.env,
      DISPLAY: realWindow.display,
      WAYLAND_DISPLAY: '',
      XDG_DATA_HOME: `${home}/data`,
      XDG_CACHE_HOME: `${home}/cache`,
      XDG_CONFIG_HOME: `${home}/config`,
      MESA_SHADER_CACHE_DISABLE: 'true',
      ...(defaults ? {} : { WEBKIT_SKIA_GPU_PAINTING_THREADS: '0' }),
    },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  try {
    const lines = createInterface({ input: child.stdout });
    const ready = new Promise((resolve, reject) => {
      lines.on('line', (line) => line === 'first-bridge-message' && resolve());
      child.once('exit', (code) => reject(new Error(`the minimal program exited with ${code}`)));
    });
    await Promise.race([
      ready,
      sleep(30_000).then(() => {
        throw new Error('the minimal program showed no page');
      }),
    ]);
    return await settle(child.pid);
  } finally {
    child.kill('SIGTERM');
    await new Promise((resolve) =>
      child.exitCode === null && child.signalCode === null ? child.once('exit', resolve) : resolve(),
    );
    await realWindow.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 50 });
  }
}

const mib = (bytes) => (bytes / MiB).toFixed(0).padStart(4);
const line = (s) =>
  `tree ${mib(s.tree.rss)} / ${mib(s.tree.pss)}   main ${mib(s.main.rss)} / ${mib(s.main.pss)}   web ${mib(s.web.rss)} / ${mib(s.web.pss)}   network ${mib(s.network.rss)} / ${mib(s.network.pss)}${s.other.rss ? `   other ${mib(s.other.rss)} / ${mib(s.other.pss)}` : ''}`;
const spread = (values) =>
  `${percentile(values, 50).toFixed(2)}x [${Math.min(...values).toFixed(2)}-${Math.max(...values).toFixed(2)}]`;

console.log('MiB, Rss / Pss');
const pairs = [];
for (let round = 0; round < rounds; round++) {
  const order = round % 2 ? ['defaults', 'minimal', 'program'] : ['program', 'minimal', 'defaults'];
  const result = {};
  for (const kind of order) {
    result[kind] = kind === 'program' ? await programAtRest() : await minimalAtRest(kind === 'defaults');
    console.log(`round ${round + 1} ${kind.padEnd(8)} ${line(result[kind])}`);
  }
  pairs.push(result);
}
if (rounds > 0) {
  const ratio = (pick, peer = 'minimal') => pairs.map((pair) => pick(pair.program) / pick(pair[peer]));
  console.log('');
  console.log(
    `at rest over ${rounds} alternating rounds, program / minimal with the same web process environment, p50 [min-max]:`,
  );
  console.log(
    `  tree Rss ${spread(ratio((s) => s.tree.rss))} (goal 1.15x)   tree Pss ${spread(ratio((s) => s.tree.pss))}`,
  );
  console.log(`  web process Rss ${spread(ratio((s) => s.web.rss))}   Pss ${spread(ratio((s) => s.web.pss))}`);
  console.log(
    `program / minimal with WebKit's defaults: tree Rss ${spread(ratio((s) => s.tree.rss, 'defaults'))}   tree Pss ${spread(ratio((s) => s.tree.pss, 'defaults'))}   web process Rss ${spread(ratio((s) => s.web.rss, 'defaults'))}`,
  );
  for (const kind of ['program', 'minimal', 'defaults']) {
    const pick = (key, field) =>
      percentile(
        pairs.map((pair) => pair[kind][key][field]),
        50,
      );
    console.log(
      `  ${kind.padEnd(8)} p50: tree ${mib(pick('tree', 'rss'))} / ${mib(pick('tree', 'pss'))}   main ${mib(pick('main', 'rss'))} / ${mib(pick('main', 'pss'))}   web ${mib(pick('web', 'rss'))} / ${mib(pick('web', 'pss'))}   network ${mib(pick('network', 'rss'))} / ${mib(pick('network', 'pss'))}`,
    );
  }
}

if (games > 0) {
  console.log('');
  const growth = [];
  for (let game = 0; game < games; game++) {
    const { realWindow, session, app } = await startProgram();
    try {
      const rest = await settle(app);
      await startFourSeatGame(session.driver);
      const started = Date.now();
      await playTableActions(session.driver, actions).catch(async (error) => {
        // What the window showed when a step failed, to look at beside the error.
        writeFileSync(path.join(os.tmpdir(), 'qm-memory-bench-failure.png'), await session.page.screenshot());
        throw error;
      });
      const playedMs = Date.now() - started;
      const after = await settle(app);
      growth.push(after.web.rss / rest.web.rss);
      console.log(`game ${game + 1} at rest     ${line(rest)}`);
      console.log(`game ${game + 1} after ${actions} ${line(after)}   (${(playedMs / 1000).toFixed(0)} s of play)`);
    } finally {
      await realWindow.stop();
    }
  }
  console.log(`web process Rss after a four-seat game of ${actions} actions / at rest: ${spread(growth)} (goal 1.3x)`);
}
rmSync(hostCacheDir('qm-memory-bench'), { recursive: true, force: true });
