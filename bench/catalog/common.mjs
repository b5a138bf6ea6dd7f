// What both catalog install benchmarks share: the generated bulk file, the page bundle, the figures
// read from /proc, and the summary they print.
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

const here = import.meta.dirname;
export const web = path.resolve(here, '../../web');
export const require = createRequire(path.join(web, 'package.json'));

/** The card service's Oracle Cards file holds about 35,000 cards; QM_BENCH_CARDS tries larger files. */
/** Debian's Chromium headless, with no background networking: what the browser tests launch too. */
export const chromiumLaunchOptions = {
  executablePath: process.env.QM_CHROMIUM ?? '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};

export const CARDS = Number(process.env.QM_BENCH_CARDS ?? 35_000);
export const rounds = Number(process.env.QM_BENCH_ROUNDS ?? 3);

// Cards shaped like the card service's Oracle Cards entries, with their usual fields and sizes.
function generateFile() {
  const formats = [
    'standard',
    'future',
    'historic',
    'timeless',
    'gladiator',
    'pioneer',
    'explorer',
    'modern',
    'legacy',
    'pauper',
    'vintage',
    'penny',
    'commander',
    'oathbreaker',
    'standardbrawl',
    'brawl',
    'alchemy',
    'paupercommander',
    'duel',
    'oldschool',
    'premodern',
    'predh',
  ];
  // A seeded generator, so every run benchmarks the same file, and text that packs like real text.
  let seed = 0x9e3779b9;
  const random = () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const letters = 'etaoinshrdlucmfwypvbgkqjxz';
  const words = Array.from({ length: 3000 }, () =>
    Array.from(
      { length: 2 + Math.floor(random() * 8) },
      () => letters[Math.floor(random() * random() * letters.length)],
    ).join(''),
  );
  const hex = (n) => Array.from({ length: n }, () => Math.floor(random() * 16).toString(16)).join('');
  const lines = [];
  let bytes = 0;
  for (let i = 0; i < CARDS; i++) {
    const id = `${hex(8)}-${hex(4)}-4${hex(3)}-8${hex(3)}-${hex(12)}`;
    const text = Array.from(
      { length: 12 + Math.floor(random() * 36) },
      () => words[Math.floor(random() * random() * words.length)],
    ).join(' ');
    const uris = (face) =>
      Object.fromEntries(
        ['small', 'normal', 'large', 'png', 'art_crop', 'border_crop'].map((size) => [
          size,
          `https://cards.scryfall.io/${size}/front/${id[0]}/${id[1]}/${id}${face}.jpg?1700000000`,
        ]),
      );
    const card = {
      object: 'card',
      id,
      oracle_id: id.replace('1b2c', '9a8b'),
      multiverse_ids: [100000 + i],
      mtgo_id: 50000 + i,
      tcgplayer_id: 200000 + i,
      cardmarket_id: 300000 + i,
      name: `Generated Card ${i}`,
      lang: 'en',
      released_at: '2020-01-01',
      uri: `https://api.scryfall.com/cards/${id}`,
      scryfall_uri: `https://scryfall.com/card/tst/${i}/generated-card-${i}?utm_source=api`,
      layout: 'normal',
      highres_image: true,
      image_status: 'highres_scan',
      image_uris: uris(''),
      mana_cost: '{2}{G}{G}',
      cmc: 4,
      type_line: 'Creature — Elf Druid',
      oracle_text: text,
      power: String(i % 9),
      toughness: String((i * 3) % 9),
      colors: ['G'],
      color_identity: ['G'],
      keywords: ['Trample'],
      legalities: Object.fromEntries(formats.map((format, k) => [format, (i + k) % 3 ? 'legal' : 'not_legal'])),
      games: ['paper', 'mtgo'],
      reserved: false,
      game_changer: false,
      foil: true,
      nonfoil: true,
      finishes: ['nonfoil', 'foil'],
      oversized: false,
      promo: false,
      reprint: true,
      variation: false,
      set_id: 'a1b2c3d4-0000-4000-8000-000000000000',
      set: 'tst',
      set_name: 'Generated Set',
      set_type: 'expansion',
      set_uri: 'https://api.scryfall.com/sets/a1b2c3d4-0000-4000-8000-000000000000',
      scryfall_set_uri: 'https://scryfall.com/sets/tst?utm_source=api',
      collector_number: String(i),
      digital: false,
      rarity: 'rare',
      card_back_id: '0aeebaf5-8c7d-4636-9e82-8c27447861f7',
      artist: 'Generated Artist',
      artist_ids: ['b9f2a1c0-1111-4222-8333-444455556666'],
      illustration_id: id.replace('1b2c', '7e6f'),
      border_color: 'black',
      frame: '2015',
      full_art: false,
      textless: false,
      booster: true,
      story_spotlight: false,
      edhrec_rank: i,
      prices: { usd: '0.25', usd_foil: '1.10', usd_etched: null, eur: '0.20', eur_foil: '0.90', tix: '0.03' },
      related_uris: {
        gatherer: `https://gatherer.wizards.com/Pages/Card/Details.aspx?multiverseid=${100000 + i}`,
        edhrec: `https://edhrec.com/route/?cc=Generated+Card+${i}`,
      },
    };
    if (i % 20 === 0) {
      card.name = `Generated Front ${i} // Generated Back ${i}`;
      card.layout = 'transform';
      delete card.image_uris;
      card.card_faces = ['Front', 'Back'].map((side, k) => ({
        object: 'card_face',
        name: `Generated ${side} ${i}`,
        mana_cost: k ? '' : '{1}{U}',
        type_line: 'Creature — Human Wizard',
        oracle_text: text.slice(0, 200),
        power: '1',
        toughness: '1',
        artist: 'Generated Artist',
        image_uris: uris(k ? '-back' : ''),
      }));
    }
    const line = JSON.stringify(card);
    bytes += line.length + 1;
    lines.push(line);
  }
  const text = lines.join('\n') + '\n';
  return { text: Buffer.from(text), bytes };
}

/** The generated file as JSON lines, gzipped, with its decoded size; prints one line about it. */
export function bulkFile() {
  const started = Date.now();
  const { text, bytes } = generateFile();
  const gz = gzipSync(text, { level: 6 });
  console.log(
    `file: ${CARDS.toLocaleString('en-US')} cards, ${(bytes / 1e6).toFixed(1)} MB of JSON lines, ${(gz.length / 1e6).toFixed(1)} MB gzipped (generated in ${Date.now() - started} ms)`,
  );
  return { gz, bytes };
}

/** Where importHost writes the bundle named cacheName; a bench removes it when it ends. */
export const hostCacheDir = (cacheName) => path.join(web, 'node_modules/.cache', cacheName);

/**
 * Bundles a TypeScript host module for node under web/, where its packages resolve, and imports it.
 * `external` lists the packages left to node's own loader.
 */
export async function importHost(entry, cacheName, external = [/^selenium-webdriver/]) {
  const { build } = await import(require.resolve('vite'));
  const hostDir = hostCacheDir(cacheName);
  rmSync(hostDir, { recursive: true, force: true });
  mkdirSync(hostDir, { recursive: true });
  await build({
    configFile: false,
    root: path.dirname(entry),
    logLevel: 'warn',
    build: {
      ssr: entry,
      outDir: hostDir,
      emptyOutDir: true,
      minify: false,
      rolldownOptions: {
        external,
        output: {
          format: 'es',
          entryFileNames: 'host.mjs',
          paths: { 'selenium-webdriver/http': 'selenium-webdriver/http/index.js' },
        },
      },
    },
  });
  return import(path.join(hostDir, 'host.mjs'));
}

/**
 * A bench's page side built as one script: `es` for a page that loads it, `iife` for injection.
 * `entry` defaults to the catalog bench's page.ts.
 */
export async function buildPage(format, entry = path.join(here, 'page.ts')) {
  const { build } = await import(require.resolve('vite'));
  const out = mkdtempSync(path.join(os.tmpdir(), 'qm-catalog-bench-'));
  try {
    await build({
      configFile: false,
      root: path.dirname(entry),
      logLevel: 'warn',
      build: {
        outDir: out,
        emptyOutDir: true,
        minify: true,
        lib: { entry, formats: [format], name: 'benchPage', fileName: () => 'bench.js' },
      },
    });
    return readFileSync(path.join(out, 'bench.js'), 'utf8');
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

export const status = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/status`, 'utf8');
  } catch {
    return '';
  }
};
/** A `kB` field of /proc/<pid>/status, in bytes. */
export const statusBytes = (pid, field) =>
  Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status(pid))?.[1] ?? 0) * 1024;
const parentOf = (pid) => Number(/^PPid:\s+(\d+)/m.exec(status(pid))?.[1] ?? 0);

/** The processes descending from `root` (itself included) whose command line passes `match`. */
export function descendants(root, match = () => true) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    const pid = Number(entry);
    if (!pid) continue;
    let cmdline = '';
    try {
      cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    if (!match(cmdline)) continue;
    for (let p = pid; p > 1; p = parentOf(p))
      if (p === root) {
        found.push(pid);
        break;
      }
  }
  return found;
}

/** CPU seconds (user and system) used so far by `root` and all its descendants. */
export function treeCpu(root) {
  let ticks = 0;
  for (const pid of descendants(root)) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8')
        .replace(/^.*\) /s, '')
        .split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // the process ended
    }
  }
  return ticks / 100;
}

/** Starts a fresh peak (VmHWM) for each process and returns their resident sizes now. */
export function resetPeaks(pids) {
  const before = new Map();
  for (const pid of pids) {
    try {
      writeFileSync(`/proc/${pid}/clear_refs`, '5');
    } catch {
      // an older kernel, or the process ended: the peak then counts from the process start
    }
    before.set(pid, statusBytes(pid, 'VmRSS'));
  }
  return before;
}

/** The largest peak growth over the resident sizes `before` (from resetPeaks). */
export const peakGrowth = (before) => Math.max(0, ...[...before].map(([pid, rss]) => statusBytes(pid, 'VmHWM') - rss));

/** Runs `run(kind)` for every round, alternating the order, printing each result as it comes. */
export async function alternate(run, describe) {
  const results = { install: [], raw: [], reinstall: [] };
  for (let round = 0; round < rounds; round++) {
    for (const kind of round % 2 ? ['raw', 'install', 'reinstall'] : ['install', 'raw', 'reinstall']) {
      const result = await run(kind);
      results[kind].push(result);
      console.log(
        `round ${round + 1} ${kind.padEnd(9)} ${result.ms.toFixed(0).padStart(6)} ms  ${result.cpu.toFixed(1).padStart(5)} s CPU  ${describe(result)}  ${result.records} records`,
      );
    }
  }
  return results;
}

/** The value at or below which p percent of `values` lie. */
export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

/** Prints p50 and p99 of the times, the CPU and the memory growth of each kind, and the ratios to the targets. */
export function report(results, bytes, memoryName) {
  const summary = (kind) => {
    const pick = (key) => results[kind].map((r) => r[key]);
    return {
      p50: percentile(pick('ms'), 50),
      p99: percentile(pick('ms'), 99),
      cpu50: percentile(pick('cpu'), 50),
      growth50: percentile(pick('growth'), 50),
      peak: Math.max(...pick('growth')),
    };
  };
  const install = summary('install');
  const raw = summary('raw');
  const reinstall = summary('reinstall');
  console.log('');
  console.log(`over ${rounds} runs each      time p50   time p99   CPU p50   ${memoryName} growth p50   max`);
  for (const [name, s] of [
    ['installCardCatalog', install],
    ['raw pipeline', raw],
    ['re-install over one', reinstall],
  ]) {
    console.log(
      `${name.padEnd(22)} ${s.p50.toFixed(0).padStart(7)} ms ${s.p99.toFixed(0).padStart(7)} ms ${s.cpu50.toFixed(1).padStart(7)} s ${(s.growth50 / 1e6).toFixed(0).padStart(10)} MB ${(s.peak / 1e6).toFixed(0).padStart(8)} MB`,
    );
  }
  console.log(
    `install / raw (p50): time ${(install.p50 / raw.p50).toFixed(2)}x, CPU ${(install.cpu50 / raw.cpu50).toFixed(2)}x (target 1.1x); install ${memoryName} growth / JSON size: ${(install.peak / bytes).toFixed(2)}x (target 3x)`,
  );
  console.log(
    `re-install / raw (p50): time ${(reinstall.p50 / raw.p50).toFixed(2)}x, CPU ${(reinstall.cpu50 / raw.cpu50).toFixed(2)}x; re-install ${memoryName} growth / JSON size: ${(reinstall.peak / bytes).toFixed(2)}x`,
  );
}
