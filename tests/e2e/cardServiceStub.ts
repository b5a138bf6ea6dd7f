// A loopback stand-in for the card service, written from its documented answers: the bulk-data
// index, the bulk file (held halfway on request, so a test can watch the progress, or stalled after
// its headers), a card's printings and a 404 for everything else; taken offline, it drops every
// connection, and made silent, it takes every request and never answers, as a captive portal or a
// dead proxy does. It speaks HTTPS under the service's own host name, which the browser is told
// to resolve to this server, so the application is tested with its compiled-in addresses.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const CARD_SERVICE_HOST = 'api.scryfall.com';
export const FILE_PATH = '/files/oracle-cards.jsonl.gz';

export interface CardServiceStub {
  port: number;
  /** The bytes the bulk file answers with from now on; `holdHalfway` stops after half of them until `release`. */
  serveFile(bytes: Uint8Array, holdHalfway?: boolean): void;
  /** Sends the rest of a held file. */
  release(): void;
  /** From now on the bulk file answers with its headers and then sends nothing, for good. */
  stallFile(): void;
  /** While true, every request's connection is dropped unanswered, as with no network. */
  setOffline(offline: boolean): void;
  /** While true, every request is taken and left unanswered, its connection open, until the stub stops. */
  setSilent(silent: boolean): void;
  /** Chromium switch that sends the service's host name to this server. */
  resolverRule: string;
  stop(): Promise<void>;
}

function selfSignedCertificate(): { key: Buffer; cert: Buffer } {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'qm-card-stub-'));
  try {
    execFileSync(
      'openssl',
      [
        'req',
        '-x509',
        '-newkey',
        'rsa:2048',
        '-nodes',
        '-days',
        '1',
        '-subj',
        `/CN=${CARD_SERVICE_HOST}`,
        '-keyout',
        path.join(dir, 'key.pem'),
        '-out',
        path.join(dir, 'cert.pem'),
      ],
      { stdio: 'ignore' },
    );
    return { key: readFileSync(path.join(dir, 'key.pem')), cert: readFileSync(path.join(dir, 'cert.pem')) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export async function startCardServiceStub(): Promise<CardServiceStub> {
  let file = new Uint8Array();
  let hold = false;
  let released: (() => void) | undefined;
  let gate = Promise.resolve();
  let stalled = false;
  let offline = false;
  let silent = false;
  const server: Server = createServer(selfSignedCertificate(), (request, response) => {
    if (offline) {
      request.socket.destroy();
      return;
    }
    if (silent) return;
    const headers = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
    const url = new URL(request.url ?? '/', `https://${CARD_SERVICE_HOST}`);
    if (url.pathname === '/bulk-data') {
      response.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      response.end(
        JSON.stringify({
          object: 'list',
          has_more: false,
          data: [
            { type: 'default_cards', download_uri: `https://${CARD_SERVICE_HOST}/files/wrong.json` },
            {
              type: 'oracle_cards',
              updated_at: '2026-12-01T09:00:00.000+00:00',
              size: file.length * 6,
              compressed_size: file.length,
              download_uri: `https://${CARD_SERVICE_HOST}/files/oracle-cards.json`,
              jsonl_download_uri: `https://${CARD_SERVICE_HOST}${FILE_PATH}`,
            },
          ],
        }),
      );
      return;
    }
    if (url.pathname === FILE_PATH) {
      const bytes = file;
      const wait = hold ? gate : undefined;
      response.writeHead(200, {
        ...headers,
        'Content-Type': 'application/gzip',
        'Content-Length': String(bytes.length),
      });
      if (stalled) {
        response.flushHeaders();
        return;
      }
      const half = Math.floor(bytes.length / 2);
      response.write(bytes.subarray(0, half));
      void (wait ?? Promise.resolve()).then(() => response.end(bytes.subarray(half)));
      return;
    }
    if (url.pathname === '/cards/search') {
      // Every printing of the asked card (q is !"name"): a few sets, each with its image address
      // (which answers 404, so the picker draws its frame for a missing picture).
      const name = (url.searchParams.get('q') ?? '').replace(/^!"|"$/g, '');
      const sets = ['Alpha', 'Commander Legends', 'Double Masters', 'Modern Horizons 2', 'Secret Lair'];
      response.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      response.end(
        JSON.stringify({
          object: 'list',
          has_more: false,
          data: sets.map((setName, i) => ({
            object: 'card',
            id: `printing-${i}`,
            name,
            set: `s${i}`,
            set_name: setName,
            collector_number: String(10 + i),
            released_at: `20${10 + i * 3}-06-01`,
            artist: `Artist ${i + 1}`,
            type_line: 'Legendary Creature',
            image_uris: { normal: `https://${CARD_SERVICE_HOST}/images/${i}.jpg` },
          })),
        }),
      );
      return;
    }
    response.writeHead(404, { ...headers, 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ object: 'error', status: 404 }));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    port,
    resolverRule: `--host-resolver-rules=MAP ${CARD_SERVICE_HOST} 127.0.0.1:${port}`,
    serveFile(bytes, holdHalfway = false) {
      file = bytes;
      hold = holdHalfway;
      stalled = false;
      gate = new Promise((resolve) => (released = resolve));
    },
    release: () => released?.(),
    stallFile: () => void (stalled = true),
    setOffline: (value) => void (offline = value),
    setSilent: (value) => void (silent = value),
    stop: () =>
      new Promise((resolve) => {
        released?.();
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
