import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { applyDraftAction, createDraft, CUBE_LIST, draftViewFor, type DraftSession } from '../../draft';
import { applyLobbyChange, newLobby, type LobbyChange, type LobbyContext } from '../lobbyRules';
import type { HistoryEntry, Lobby, LobbySettings, UserProfile } from '../records';
import { totpMatches } from './totp';

/** One request as the fake services received it; `path` is the raw, still encoded path. */
export interface ReceivedRequest {
  method: string;
  path: string;
  headers: IncomingMessage['headers'];
  body: unknown;
}

interface FakeAccount {
  user: UserProfile;
  password: string;
  /** The authenticator key stored when two-factor was enabled. */
  twoFactorSecret?: string;
}

class ServiceFailure extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    super(String(status));
  }
}

const TWO_FACTOR_CODE = '123456';

/**
 * The online services as far as the page relies on them, on loopback for tests. Lobbies and drafts
 * follow the same rules as local play, so one scenario can run against both.
 */
export async function startFakeServices() {
  const requests: ReceivedRequest[] = [];
  const accounts: FakeAccount[] = [];
  const tokens = new Map<string, string>();
  const lobbies = new Map<string, Lobby>();
  const drafts = new Map<string, DraftSession>();
  const histories = new Map<string, HistoryEntry[]>();
  /** Scripted answers by "METHOD /path", used once each. */
  const scripted = new Map<string, { status: number; body: unknown }>();
  /** Held answers by "METHOD /path": the request is carried out at once, its answer sent on release. */
  const held = new Map<string, { arrived: () => void; released: Promise<void> }>();
  /** Every hold's release, so that closing never waits for an answer a failed test left held. */
  const releases: (() => void)[] = [];
  let counter = 0;
  let forge = true;
  /** When set, enabling and disabling two-factor take only a real authenticator code of the key. */
  let authenticatorOnly = false;
  const freshSecret = () => {
    const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
    return Array.from(globalThis.crypto.getRandomValues(new Uint8Array(16)), (byte) => letters[byte % 32]).join('');
  };
  const ctx = (): LobbyContext => ({
    now: Date.now(),
    randomUUID: () => globalThis.crypto.randomUUID(),
    randomUint32: () => globalThis.crypto.getRandomValues(new Uint32Array(1))[0],
  });

  const fail = (status: number, error?: string, code?: string): never => {
    throw new ServiceFailure(status, { ...(error ? { error } : {}), ...(code ? { code } : {}) });
  };
  const closed = () => fail(410, undefined, 'TABLE_CLOSED');

  function authUser(req: IncomingMessage): UserProfile {
    const header = req.headers.authorization ?? '';
    const userId = header.startsWith('Bearer ') ? tokens.get(header.slice(7)) : undefined;
    const account = accounts.find((a) => a.user.id === userId);
    return account ? account.user : fail(401, 'Sign in again.');
  }

  function signedIn(account: FakeAccount) {
    const token = `token-${(counter += 1)}`;
    tokens.set(token, account.user.id);
    return { user: account.user, token };
  }

  const accountOf = (user: UserProfile) => accounts.find((a) => a.user.id === user.id)!;
  const checkPassword = (user: UserProfile, password: unknown) => {
    if (accountOf(user).password !== password) fail(403, 'Current password is incorrect.');
  };

  function route(req: IncomingMessage, segments: string[], body: Record<string, unknown>): unknown {
    const method = req.method ?? 'GET';
    const [head, second, third, fourth] = segments;
    const at = (...parts: string[]) =>
      segments.length === parts.length && parts.every((p, i) => p === '*' || p === segments[i]);
    if (method === 'POST' && at('register')) {
      const account: FakeAccount = {
        user: {
          id: `user-${(counter += 1)}`,
          email: String(body.email),
          username: String(body.username),
          displayName: String(body.displayName),
          avatar: String(body.displayName).slice(0, 2).toUpperCase(),
          xp: 0,
          level: 1,
        },
        password: String(body.password),
      };
      if (accounts.some((a) => a.user.email === account.user.email)) fail(409, 'An account already uses this email.');
      accounts.push(account);
      return signedIn(account);
    }
    if (method === 'POST' && at('login')) {
      const account = accounts.find((a) => a.user.email === body.identity || a.user.username === body.identity);
      if (!account || account.password !== body.password) fail(401, 'Email/username or password is incorrect.');
      if (account!.user.twoFactorEnabled && body.code !== TWO_FACTOR_CODE) return { twoFactorRequired: true };
      return signedIn(account!);
    }
    if (method === 'POST' && head === 'password-reset') return { ok: true };
    if (method === 'GET' && at('health')) return { forge };
    if (method === 'GET' && at('leaderboard')) return accounts.map((a) => a.user);
    if (method === 'GET' && at('users', '*')) return accounts.find((a) => a.user.username === second)?.user ?? null;

    const user = authUser(req);
    if (method === 'GET' && at('me')) return { user };
    if (method === 'POST' && at('profile')) {
      Object.assign(user, body);
      return { ok: true };
    }
    if (method === 'POST' && at('account', 'email')) {
      checkPassword(user, body.password);
      user.email = String(body.email);
      return { user };
    }
    if (method === 'POST' && at('account', 'password')) {
      checkPassword(user, body.currentPassword);
      accountOf(user).password = String(body.newPassword);
      return { ok: true };
    }
    if (method === 'POST' && at('account', '2fa', 'setup')) {
      checkPassword(user, body.password);
      return { secret: authenticatorOnly ? freshSecret() : 'JBSWY3DPEHPK3PXP' };
    }
    if (method === 'POST' && at('account', '2fa', '*')) {
      checkPassword(user, body.password);
      const secret = third === 'enable' ? String(body.secret ?? '') : (accountOf(user).twoFactorSecret ?? '');
      const fixed = !authenticatorOnly && body.code === TWO_FACTOR_CODE;
      if (!fixed && !(secret !== '' && totpMatches(secret, body.code))) fail(400, 'The code is not valid.');
      user.twoFactorEnabled = third === 'enable';
      accountOf(user).twoFactorSecret = third === 'enable' ? secret : undefined;
      return { user };
    }

    if (head === 'lobbies') {
      if (method === 'GET' && at('lobbies')) {
        return [...lobbies.values()].filter((l) => l.privacy === 'public' && l.status === 'waiting');
      }
      if (method === 'POST' && at('lobbies')) {
        const lobby = newLobby(user, body as unknown as LobbySettings, ctx());
        if (body.engine !== undefined) lobby.engine = String(body.engine) as Lobby['engine'];
        lobbies.set(lobby.id, lobby);
        return lobby;
      }
      if (method === 'GET' && at('lobbies', 'code', '*')) {
        return [...lobbies.values()].find((l) => l.code === third) ?? null;
      }
      if (method === 'GET' && at('lobbies', '*')) return lobbies.get(second) ?? null;
      if (method === 'POST' && at('lobbies', '*', 'actions')) return lobbyAction(user, second, body);
    }

    if (head === 'games') {
      if (method === 'GET' && at('games', 'active')) return [];
      const history = histories.get(second) ?? [];
      histories.set(second, history);
      if (at('games', '*', 'actions') && method === 'POST') {
        history.push({
          sequence: history.length + 1,
          clientActionId: String(body.clientActionId),
          action: body.action,
        });
        return { ok: true };
      }
      if (at('games', '*', 'actions') && method === 'GET') {
        const after = Number(new URL(req.url ?? '', 'http://x').searchParams.get('after'));
        return history.filter((entry) => entry.sequence > after);
      }
      if (method === 'POST' && at('games', '*', 'honor')) return { honor: 1 };
      if (method === 'POST' && at('games', '*', 'complete')) return { status: 'confirmed', confirmations: 1 };
      if (at('games', '*', 'forge')) return { status: 'waiting' };
    }

    if (head === 'cubes') {
      if (method === 'GET' && at('cubes')) {
        return [...drafts.values()]
          .filter((d) => d.players.some((p) => p.id === user.id))
          .map(({ id, name, phase }) => ({ id, name, phase }));
      }
      if (method === 'POST' && at('cubes')) {
        const id = globalThis.crypto.randomUUID().slice(0, 8).toUpperCase();
        const draft = createDraft(id, user, { name: String(body.name), size: Number(body.size) }, 7, CUBE_LIST.cards);
        drafts.set(id, draft);
        return draftViewFor(draft, user.id);
      }
      const draft = drafts.get(second) ?? closed();
      if (method === 'GET' && at('cubes', '*')) return draftViewFor(draft, user.id);
      if (method === 'POST' && at('cubes', '*', 'actions')) {
        const next = applyDraftAction(draft, user, body as never);
        drafts.set(second, next);
        return draftViewFor(next, user.id);
      }
      if (method === 'POST' && at('cubes', '*', 'matches', '*')) return { gameId: fourth, engine: 'tabletop' };
    }
    return fail(404, 'Not found.');
  }

  function lobbyAction(user: UserProfile, lobbyId: string, body: Record<string, unknown>): unknown {
    const lobby = lobbies.get(lobbyId) ?? closed();
    const action = body.action;
    if (action === 'leave') {
      if (lobby.hostId === user.id) lobbies.delete(lobbyId);
      else lobby.players = lobby.players.filter((seat) => seat.userId !== user.id);
      return { ok: true };
    }
    const changes: Record<string, () => LobbyChange> = {
      join: () => ({ type: 'join', user, password: String(body.password ?? '') }),
      'add-bot': () => ({ type: 'add-bot' }),
      deck: () => ({ type: 'deck', userId: user.id, deck: body.deck as never }),
      ready: () => ({ type: 'ready', userId: user.id, ready: body.ready === true }),
      message: () => ({ type: 'message', author: String(body.author), text: String(body.text) }),
      settings: () => ({ type: 'settings', hostId: user.id, patch: body.patch as never }),
      kick: () => ({ type: 'kick', hostId: user.id, playerId: String(body.playerId) }),
      start: () => ({ type: 'start', hostId: user.id }),
    };
    if (typeof action !== 'string' || !Object.hasOwn(changes, action)) fail(400, 'Unknown lobby action.');
    const copy = structuredClone(lobby);
    applyLobbyChange(copy, changes[action as string](), ctx());
    lobbies.set(lobbyId, copy);
    return copy;
  }

  async function handle(req: IncomingMessage, res: ServerResponse) {
    let raw = '';
    for await (const chunk of req) raw += chunk;
    const url = new URL(req.url ?? '/', 'http://fake');
    const path = url.pathname.replace(/^\/api/, '');
    let body: unknown;
    try {
      body = raw === '' ? undefined : JSON.parse(raw);
    } catch {
      body = raw;
    }
    requests.push({ method: req.method ?? 'GET', path: path + url.search, headers: req.headers, body });
    const send = (status: number, value: unknown) => {
      res.writeHead(status, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(value));
    };
    const key = `${req.method} ${path}`;
    const script = scripted.get(key);
    if (script) {
      scripted.delete(key);
      return send(script.status, script.body);
    }
    let status = 200;
    let answer: unknown;
    try {
      const segments = path.split('/').filter(Boolean).map(decodeURIComponent);
      answer = route(req, segments, (body ?? {}) as Record<string, unknown>);
    } catch (error) {
      status = error instanceof ServiceFailure ? error.status : 400;
      answer = error instanceof ServiceFailure ? error.body : { error: (error as Error).message };
    }
    const hold = held.get(key);
    if (hold) {
      held.delete(key);
      hold.arrived();
      await hold.released;
    }
    send(status, answer);
  }

  /** Holds the answer to the next request to "METHOD /path" until `release`; `arrived` settles once it is carried out. */
  function holdAnswer(key: string) {
    let arrived: () => void = () => undefined;
    let release: () => void = () => undefined;
    const arrival = new Promise<void>((resolve) => (arrived = resolve));
    const released = new Promise<void>((resolve) => (release = resolve));
    held.set(key, { arrived, released });
    releases.push(release);
    return { arrived: arrival, release };
  }

  const server = createServer((req, res) => void handle(req, res));
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}/api`,
    requests,
    accounts,
    lobbies,
    drafts,
    /** Answers the next request to "METHOD /path" with this status and body. */
    script: (key: string, status: number, body: unknown) => void scripted.set(key, { status, body }),
    hold: holdAnswer,
    setForge: (value: boolean) => void (forge = value),
    requireAuthenticatorCodes: (value: boolean) => void (authenticatorOnly = value),
    twoFactorCode: TWO_FACTOR_CODE,
    close: () => {
      releases.splice(0).forEach((release) => release());
      return new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}

export type FakeServices = Awaited<ReturnType<typeof startFakeServices>>;
