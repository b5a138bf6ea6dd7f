// The real window for the end-to-end tests: an X server (Xvfb) with openbox as the window manager
// (fullscreen applies only with one), WebKitWebDriver on a free loopback port, and WebDriver sessions
// on the test build of the executable, which waits for a session when QM_TEST_AUTOMATION=1. Every
// start has a fresh profile folder (XDG_DATA_HOME, XDG_CACHE_HOME), kept across the sessions of that
// start so that a restart of the executable finds its stored data.
import { spawn, spawnSync, type ChildProcess, type SpawnOptions } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http';
import { windowPage, type PageDriver } from './pageDriver';

const root = path.resolve(import.meta.dirname, '../..');
const startLimitMs = 20_000;
// WebKitWebDriver waits on its own for a program that never connects (one that exits at once).
const sessionLimitMs = 30_000;
const largeScreen = { width: 1920, height: 1200 };

export interface WindowSession {
  driver: WebDriver;
  page: PageDriver;
  /** Ends the session: the driver closes the window and the executable exits. */
  close(): Promise<void>;
}

export interface RealWindow {
  /** The profile folder's parent: XDG_DATA_HOME is `${home}/data`. */
  readonly home: string;
  readonly screen: { width: number; height: number };
  /** The X display the window opens on (":N"), for a program a benchmark sets beside it. */
  readonly display: string;
  /** Starts the executable in a new WebDriver session and resolves once window "main" is there.
   *  `capabilities` are standard WebDriver capabilities added to the session's (acceptInsecureCerts, proxy). */
  open(capabilities?: Record<string, unknown>): Promise<WindowSession>;
  /** Ends the open sessions and everything started, and removes the profile folder. */
  stop(): Promise<void>;
}

/** Starts the display (1920 x 1200 unless `screen` is given), the window manager and the driver
 *  service (with `env` added to the environment it and the executable see). Whatever was started is
 *  ended again when a step fails, when stop is called, or when the test process exits. */
export async function startRealWindow(
  options: { env?: Record<string, string>; screen?: { width: number; height: number } } = {},
): Promise<RealWindow> {
  const screen = options.screen ?? largeScreen;
  const executable = process.env.QM_EXECUTABLE ?? path.join(root, 'build/src/app/quillmere');
  const home = mkdtempSync(path.join(os.tmpdir(), 'qm-e2e-window-'));
  const children: ChildProcess[] = [];
  const sessions = new Set<WindowSession>();
  const killAll = () => {
    // The driver first, then the window manager, then the X server: with the display gone, an
    // executable that is still running ends too. SIGTERM lets Xvfb remove its lock and socket.
    for (const child of [...children].reverse()) if (child.exitCode === null) child.kill('SIGTERM');
  };
  process.once('exit', killAll);

  const stop = async () => {
    await Promise.allSettled([...sessions].map((session) => session.close()));
    process.removeListener('exit', killAll);
    killAll();
    await Promise.all(
      children.map((child) =>
        child.exitCode === null && child.signalCode === null
          ? new Promise((resolve) => child.once('exit', resolve))
          : undefined,
      ),
    );
    // The web engine's helper processes end a moment after the executable; retried while they do.
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 50 });
  };

  try {
    const display = await startXvfb(children, screen);
    const env = { ...process.env, DISPLAY: display, WAYLAND_DISPLAY: '' };
    await startWindowManager(env, children, display);

    const port = await freePort();
    const driverOutput: string[] = [];
    const driverService = spawnTied('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: {
        ...env,
        XDG_DATA_HOME: path.join(home, 'data'),
        XDG_CACHE_HOME: path.join(home, 'cache'),
        XDG_CONFIG_HOME: path.join(home, 'config'),
        QM_TEST_AUTOMATION: '1',
        // The renderer's shader cache is written by helper processes that outlive the executable for
        // a moment; without it nothing writes to the profile folder once the session has ended.
        MESA_SHADER_CACHE_DISABLE: 'true',
        ...options.env,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    children.push(driverService);
    for (const stream of [driverService.stdout!, driverService.stderr!]) {
      stream.on('data', (chunk: Buffer) => driverOutput.push(chunk.toString()));
    }
    const url = `http://127.0.0.1:${port}`;
    await until(
      async () => (await fetch(`${url}/status`).catch(() => undefined))?.ok === true,
      () => `WebKitWebDriver did not answer on ${url}: ${driverOutput.join('')}`,
    );

    const open = async (extra: Record<string, unknown> = {}): Promise<WindowSession> => {
      const capabilities = new Capabilities({
        ...extra,
        'webkitgtk:browserOptions': { binary: executable, args: [] },
      });
      const driver = WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
      let timer: NodeJS.Timeout | undefined;
      try {
        await Promise.race([
          driver.getSession(),
          new Promise((_, reject) => {
            timer = setTimeout(() => reject(new Error(`no answer within ${sessionLimitMs} ms`)), sessionLimitMs);
          }),
        ]);
      } catch (error) {
        throw new Error(`no WebDriver session on ${executable}: ${String(error)}\n${driverOutput.join('')}`);
      } finally {
        clearTimeout(timer);
      }
      const session: WindowSession = {
        driver,
        page: windowPage(driver),
        close: async () => {
          if (!sessions.delete(session)) return;
          await driver.quit();
        },
      };
      sessions.add(session);
      return session;
    };
    return { home, screen, display, open, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** Xvfb on the first free display number, which it reports itself (-displayfd). */
async function startXvfb(children: ChildProcess[], screen: { width: number; height: number }): Promise<string> {
  const xvfb = spawnTied(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${screen.width}x${screen.height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  children.push(xvfb);
  const errors: string[] = [];
  xvfb.stderr!.on('data', (chunk: Buffer) => errors.push(chunk.toString()));
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not start: ${errors.join('')}`)), startLimitMs);
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${errors.join('')}`)));
    (xvfb.stdio[3] as NodeJS.ReadableStream).on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (!text.includes('\n')) return;
      clearTimeout(timer);
      resolve(`:${text.trim()}`);
    });
  });
}

/**
 * Starts openbox and waits until it manages the display. Now and then (seen in back-to-back starts of
 * the window benchmark) openbox exits at once with status 1 and no message; it is started again then,
 * up to three times in all, and a last failure reports what each attempt printed.
 */
async function startWindowManager(env: NodeJS.ProcessEnv, children: ChildProcess[], display: string): Promise<void> {
  const attempts: string[] = [];
  for (let attempt = 1; attempt <= 3; attempt++) {
    const openbox = spawnTied('openbox', [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(openbox);
    const output: string[] = [];
    for (const stream of [openbox.stdout!, openbox.stderr!])
      stream.on('data', (chunk: Buffer) => output.push(chunk.toString()));
    const exited = () => openbox.exitCode !== null || openbox.signalCode !== null;
    await until(
      () => exited() || windowManagerRunning(display),
      () => `openbox did not take display ${display}: ${output.join('')}`,
    );
    if (!exited()) return;
    attempts.push(
      `attempt ${attempt}: exit ${openbox.exitCode ?? openbox.signalCode}${output.length ? `, ${output.join('').trim()}` : ''}`,
    );
  }
  throw new Error(`openbox did not take display ${display}: ${attempts.join('; ')}`);
}

/** Whether a window manager has announced itself on the display's root window. */
function windowManagerRunning(display: string): boolean {
  const result = spawnSync('xprop', ['-display', display, '-root', '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8' });
  return result.status === 0 && /window id #/.test(result.stdout);
}

/** Spawns a helper process that gets SIGTERM when this process ends in any way (even killed by the
 *  test runner), so no X server or driver outlives the tests. */
function spawnTied(command: string, args: string[], options: SpawnOptions): ChildProcess {
  return spawn('setpriv', ['--pdeathsig', 'TERM', '--', command, ...args], options);
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

/** Polls a readiness check of a process started outside the test (no event tells when it is ready). */
async function until(ready: () => boolean | Promise<boolean>, failure: string | (() => string)): Promise<void> {
  const deadline = Date.now() + startLimitMs;
  while (!(await ready())) {
    if (Date.now() > deadline) throw new Error(typeof failure === 'string' ? failure : failure());
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
