// The online variant of the web application for browser tests: built with a service base of
// "/api" into a folder of its own, and served with the fake online services behind that path, so
// that the page and the services share one origin as they would behind the product's host.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer, request, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';

const web = path.resolve(import.meta.dirname, '../../web');

/** Builds the application with the given service base into a new temporary folder. */
export function buildOnlineApp(base = '/api'): { dir: string; remove(): void } {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quillmere-online-'));
  const result = spawnSync(
    path.join(web, 'node_modules/.bin/vite'),
    ['build', '--outDir', dir, '--emptyOutDir', '--logLevel', 'warn'],
    {
      cwd: web,
      env: { ...process.env, VITE_QUILLMERE_API_BASE: base },
      encoding: 'utf8',
    },
  );
  if (result.status !== 0) throw new Error(`online build failed: ${result.stderr}`);
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

const TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webp': 'image/webp',
};

/** An answer the server gives instead of forwarding one request, for faults the services may show. */
export interface RawAnswer {
  status: number;
  contentType: string;
  body: string;
}

export interface OnlineServer {
  url: string;
  /** Answers the next request to "METHOD /api/path" with this raw answer instead of the services. */
  answerOnce(key: string, answer: RawAnswer): void;
  stop(): Promise<void>;
}

/** Serves the built folder on loopback and forwards "/api/…" to the services' address. */
export async function serveOnlineApp(dir: string, servicesBase: string): Promise<OnlineServer> {
  const services = new URL(servicesBase);
  const overrides = new Map<string, RawAnswer>();

  function forward(req: IncomingMessage, res: ServerResponse) {
    const key = `${req.method} ${req.url?.split('?')[0]}`;
    const override = overrides.get(key);
    if (override) {
      overrides.delete(key);
      req.resume();
      res.writeHead(override.status, { 'Content-Type': override.contentType });
      res.end(override.body);
      return;
    }
    const upstream = request(
      { host: services.hostname, port: services.port, method: req.method, path: req.url, headers: req.headers },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    upstream.on('error', () => {
      res.writeHead(502);
      res.end();
    });
    req.pipe(upstream);
  }

  function serveFile(req: IncomingMessage, res: ServerResponse) {
    const wanted = path.normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
    let file = path.join(dir, wanted);
    if (!file.startsWith(dir) || !statSync(file, { throwIfNoEntry: false })?.isFile())
      file = path.join(dir, 'index.html');
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  }

  const server = createServer((req, res) => (req.url?.startsWith('/api/') ? forward(req, res) : serveFile(req, res)));
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    answerOnce: (key, answer) => void overrides.set(key, answer),
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
