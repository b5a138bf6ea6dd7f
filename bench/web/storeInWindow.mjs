// Runs the store benchmark (storeOperations.ts) inside the real window: bundles it into one page
// script, starts the test build of the executable under Xvfb with that script as its page probe,
// and prints the lines the page sends back. Needs a build with -DQM_TEST_FAULTS=ON.
// Run: node bench/web/storeInWindow.mjs [path/to/quillmere]   (default: build-bench/src/app/quillmere)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';

const top = path.resolve(import.meta.dirname, '../..');
const executable = path.resolve(process.argv[2] ?? path.join(top, 'build-bench/src/app/quillmere'));
const home = mkdtempSync(path.join(tmpdir(), 'qm-store-bench-'));
const script = path.join(home, 'store-bench.js');

const require = createRequire(path.join(top, 'web/package.json'));
const { rolldown } = await import(require.resolve('rolldown'));
const bundle = await rolldown({
  input: path.join(import.meta.dirname, 'storeInWindow.page.ts'),
  platform: 'browser',
  transform: { define: { 'import.meta.env': '{}' } },
});
await bundle.write({ file: script, format: 'iife' });
await bundle.close();

const child = spawn('xvfb-run', ['-a', '-s', '-screen 0 1920x1200x24', executable], {
  env: { ...process.env, QM_TEST_PAGE_SCRIPT: script, XDG_DATA_HOME: `${home}/data`, XDG_CACHE_HOME: `${home}/cache` },
  stdio: ['pipe', 'pipe', 'inherit'],
  detached: true, // its own process group, so that Xvfb ends with it
});
const stop = () => {
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // already gone
  }
};
const limit = setTimeout(() => {
  console.error('no answer from the page within 10 minutes');
  stop();
  process.exitCode = 1;
}, 600_000);

let finished = false;
for await (const text of createInterface({ input: child.stdout })) {
  if (!text.startsWith('QMTEST ')) continue;
  const record = JSON.parse(text.slice('QMTEST '.length));
  if (record.event === 'line') console.log(record.line);
  if (record.event === 'failed') {
    console.error(`the page failed: ${record.error}`);
    process.exitCode = 1;
  }
  if (record.event === 'done' || record.event === 'failed') {
    finished = true;
    break;
  }
}
clearTimeout(limit);
stop();
if (!finished && !process.exitCode) {
  console.error('the program ended before the page was done');
  process.exitCode = 1;
}
rmSync(home, { recursive: true, force: true });
