// A scripted stand-in for the Forge path of the online services: it answers GET and POST
// "/api/games/{id}/forge" from a script the test controls and forwards everything else to the
// fake services. Reads are answered after a short delay so that overlapping reads would show.
import { createServer, request, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface ForgeStep {
  /** The view the engine shows while this step is current. */
  view: unknown;
  /** The decision that moves the match to the next step (compared as JSON). */
  expect?: unknown;
}

export interface ForgeEngineStub {
  base: string;
  /** Every decision posted, in order. */
  posts: unknown[];
  /** How many reads were answered, and the most that were ever in flight at once. */
  reads(): number;
  maxReadsInFlight(): number;
  /** Moves to the next step of the script without a decision. */
  advance(): void;
  /** Answers every following read and post with 410 and the closed code. */
  close(): void;
  /** Leaves every following read and post unanswered: the engine behind the services is gone. */
  silence(): void;
  /** Ends the silence: what it held is answered now, and so is all that follows. */
  resume(): void;
  /** Reads and posts that arrived while silent (answered later only by a resume). */
  unanswered(): number;
  stop(): Promise<void>;
}

const json = (res: ServerResponse, status: number, body: unknown) => {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(body));
};

export async function startForgeEngineStub(
  servicesBase: string,
  script: ForgeStep[],
  readDelayMs = 40,
): Promise<ForgeEngineStub> {
  const services = new URL(servicesBase);
  const posts: unknown[] = [];
  // The script may be filled in after the start; until then the engine is connecting.
  let step = -1;
  let current: unknown = { status: 'connecting' };
  let closed = false;
  let silent = false;
  let heldCount = 0;
  const held: Array<() => void> = [];
  let inFlight = 0;
  let maxInFlight = 0;
  let readCount = 0;

  function forge(req: IncomingMessage, res: ServerResponse, body: string) {
    if (closed) return json(res, 410, { code: 'TABLE_CLOSED' });
    if (silent) {
      heldCount += 1;
      held.push(() => forge(req, res, body));
      return;
    }
    if (req.method === 'GET') {
      inFlight += 1;
      maxInFlight = Math.max(maxInFlight, inFlight);
      setTimeout(() => {
        inFlight -= 1;
        readCount += 1;
        json(res, 200, current);
      }, readDelayMs);
      return;
    }
    const decision: unknown = JSON.parse(body || 'null');
    posts.push(decision);
    const wanted = step >= 0 ? script[step]?.expect : undefined;
    if (wanted !== undefined && JSON.stringify(wanted) === JSON.stringify(decision) && step + 1 < script.length) {
      step += 1;
      current = script[step].view;
    }
    json(res, 200, current);
  }

  function forward(req: IncomingMessage, res: ServerResponse) {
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

  const server = createServer((req, res) => {
    if (!/^\/api\/games\/[^/]+\/forge$/.test(req.url?.split('?')[0] ?? '')) return forward(req, res);
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => forge(req, res, body));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    posts,
    reads: () => readCount,
    maxReadsInFlight: () => maxInFlight,
    advance: () => {
      step = Math.min(step + 1, script.length - 1);
      current = script[step].view;
    },
    close: () => void (closed = true),
    silence: () => void (silent = true),
    resume: () => {
      silent = false;
      for (const answer of held.splice(0)) answer();
    },
    unanswered: () => heldCount,
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
