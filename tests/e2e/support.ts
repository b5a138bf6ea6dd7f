// Shared set-up of the browser tests: the asset server of the real embedded table, and Debian's
// Chromium driven by playwright-core.
import { spawn, type ChildProcess } from 'node:child_process';
import path from 'node:path';
import { chromium, type Browser } from 'playwright-core';

const root = path.resolve(import.meta.dirname, '../..');

export interface AssetServer {
  url: string;
  stop(): void;
}

/** Starts tools/asset_server on a free loopback port and resolves with its address. */
export function startAssetServer(): Promise<AssetServer> {
  const binary = process.env.QM_ASSET_SERVER ?? path.join(root, 'build/tools/asset_server');
  const child: ChildProcess = spawn(binary, ['0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`asset_server exited with ${code}`)));
    child.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const line = out.split('\n')[0];
      if (out.includes('\n')) resolve({ url: line.trim(), stop: () => child.kill() });
    });
  });
}

export interface BrowserSession {
  browser: Browser;
  close(): Promise<void>;
}

/** Launches Debian's Chromium headless, with no background networking; playwright gives it a fresh
 *  profile folder of its own for every launch. `extraArgs` adds switches of a test's own. */
export async function launchChromium(extraArgs: string[] = []): Promise<BrowserSession> {
  const browser = await chromium.launch({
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
      ...extraArgs,
    ],
  });
  return {
    browser,
    close: () => browser.close(),
  };
}
