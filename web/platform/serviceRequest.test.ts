import { afterEach, describe, expect, it, vi } from 'vitest';
import { SignInRefusedError, TableClosedError, TABLE_CLOSED_TEXT, UnreadableAnswerError } from './errors';
import { normaliseServiceBase } from './serviceBase';
import { createServiceRequest, NOT_CONFIGURED_TEXT, type FetchLike } from './serviceRequest';
import { servicePaths } from './servicePaths';
import { memoryStorage, REMOTE_TOKEN_KEY } from './storage';

interface Sent {
  url: string;
  init: RequestInit;
}

/** A fetch that records what it was given and answers with a fixed status and body. */
function answering(status: number, body: string) {
  const sent: Sent[] = [];
  const fetch: FetchLike = async (url, init) => {
    sent.push({ url, init });
    return new Response(body, { status });
  };
  return { sent, fetch };
}

const BASE = 'https://services.example/api';

function client(fetch: FetchLike, token?: string, base = BASE) {
  const storage = memoryStorage(token ? { [REMOTE_TOKEN_KEY]: token } : {});
  return createServiceRequest({ base, storage, fetch });
}

describe('serviceRequest headers', () => {
  it.each([
    { name: 'GET without token', body: undefined, token: undefined, type: null, auth: null },
    { name: 'GET with token', body: undefined, token: 'tok', type: null, auth: 'Bearer tok' },
    { name: 'POST without token', body: '{}', token: undefined, type: 'application/json', auth: null },
    { name: 'POST with token', body: '{"a":1}', token: 'tok', type: 'application/json', auth: 'Bearer tok' },
  ])('$name', async ({ body, token, type, auth }) => {
    const { sent, fetch } = answering(200, '{}');
    await client(fetch, token)('/me', { method: body ? 'POST' : 'GET', body });
    const headers = new Headers(sent[0].init.headers);
    expect(headers.get('Content-Type')).toBe(type);
    expect(headers.get('Authorization')).toBe(auth);
    expect(sent[0].init.body).toBe(body);
  });

  it('lets the caller replace a header', async () => {
    const { sent, fetch } = answering(200, '{}');
    await client(fetch, 'tok')('/me', {
      body: '{}',
      headers: { 'content-type': 'text/plain', authorization: 'Other' },
    });
    const headers = new Headers(sent[0].init.headers);
    expect(headers.get('Content-Type')).toBe('text/plain');
    expect(headers.get('Authorization')).toBe('Other');
  });
});

describe('serviceRequest answers', () => {
  it.each([
    {
      name: '410 closed with text',
      status: 410,
      body: '{"code":"TABLE_CLOSED","error":"Host left."}',
      closed: true,
      text: 'Host left.',
    },
    {
      name: '410 closed without text',
      status: 410,
      body: '{"code":"TABLE_CLOSED"}',
      closed: true,
      text: TABLE_CLOSED_TEXT,
    },
    {
      name: '410 with another code',
      status: 410,
      body: '{"code":"GONE"}',
      closed: false,
      text: 'Quillmere service error (410).',
    },
    {
      name: '410 with another code and text',
      status: 410,
      body: '{"error":"Gone away."}',
      closed: false,
      text: 'Gone away.',
    },
    {
      name: '500 with an HTML body',
      status: 500,
      body: '<html>oops</html>',
      closed: false,
      text: 'Quillmere service error (500).',
    },
    { name: '400 with an error text', status: 400, body: '{"error":"Bad name."}', closed: false, text: 'Bad name.' },
    { name: '403 with an empty body', status: 403, body: '', closed: false, text: 'Quillmere service error (403).' },
    {
      name: '404 with a non-text error',
      status: 404,
      body: '{"error":{"x":1}}',
      closed: false,
      text: 'Quillmere service error (404).',
    },
  ])('$name', async ({ status, body, closed, text }) => {
    const { fetch } = answering(status, body);
    const failure = await client(fetch)('/lobbies/x').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect(failure instanceof TableClosedError).toBe(closed);
    expect((failure as Error).message).toBe(text);
  });

  it.each([
    { body: '{"user":{"id":"u1"}}', value: { user: { id: 'u1' } } },
    { body: 'null', value: null },
    { body: '[1,2]', value: [1, 2] },
    { body: '', value: {} },
  ])('a success with body $body answers $value', async ({ body, value }) => {
    const { fetch } = answering(200, body);
    await expect(client(fetch)('/me')).resolves.toEqual(value);
  });

  // A portal or a proxy that answers in the services' place sends its own page with a 200.
  it.each(['<!doctype html><html><body>Sign in to this network</body></html>', 'not json', '{"user":'])(
    'a success with body %s is no answer, for a read and a command alike',
    async (body) => {
      const { fetch } = answering(200, body);
      for (const request of [client(fetch)('/me'), client(fetch)('/profile', { method: 'POST', body: '{}' })]) {
        const failure = await request.catch((e: unknown) => e);
        expect(failure).toBeInstanceOf(UnreadableAnswerError);
        expect((failure as Error).message).toBe('The Quillmere services sent an answer that could not be read.');
      }
    },
  );

  it.each([
    { body: '{"error":"Sign in again."}', text: 'Sign in again.' },
    { body: '', text: 'Quillmere service error (401).' },
  ])('a 401 with body $body is a refused sign-in with its text', async ({ body, text }) => {
    const { fetch } = answering(401, body);
    const failure = await client(fetch, 'old')('/me').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(SignInRefusedError);
    expect((failure as Error).message).toBe(text);
  });

  it('fails at once in local play without sending', async () => {
    const { sent, fetch } = answering(200, '{}');
    await expect(client(fetch, undefined, '')('/me')).rejects.toThrow(NOT_CONFIGURED_TEXT);
    expect(sent).toHaveLength(0);
  });
});

describe('service base', () => {
  it.each([
    ['https://a.example/api/', 'https://a.example/api'],
    ['https://a.example/api//', 'https://a.example/api/'],
    ['https://a.example/api', 'https://a.example/api'],
    ['', ''],
    [undefined, ''],
  ])('%s becomes %s', (raw, base) => expect(normaliseServiceBase(raw)).toBe(base));

  it('joins base and path without a doubled "/"', async () => {
    const { sent, fetch } = answering(200, '{}');
    await client(fetch, undefined, normaliseServiceBase('https://a.example/api/'))('/health');
    expect(sent[0].url).toBe('https://a.example/api/health');
  });
});

describe('time-outs', () => {
  afterEach(() => vi.useRealTimers());

  /** A fetch that never answers until its signal is aborted. */
  const hanging: FetchLike = (_url, init) =>
    new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(init.signal!.reason)));

  it('fails an ordinary request after 15,000 ms, not before', async () => {
    vi.useFakeTimers();
    let failure: unknown;
    client(hanging)('/lobbies').catch((e) => (failure = e));
    await vi.advanceTimersByTimeAsync(14_999);
    expect(failure).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect((failure as DOMException).name).toBe('TimeoutError');
  });

  it('lets a lobby start run for 60 s and stops it at 100,000 ms', async () => {
    vi.useFakeTimers();
    const paths = servicePaths(client(hanging));
    let failure: unknown;
    paths.lobbyAction('l1', 'start', { hostId: 'u1' }).catch((e) => (failure = e));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(failure).toBeUndefined();
    await vi.advanceTimersByTimeAsync(40_000);
    expect((failure as DOMException).name).toBe('TimeoutError');
  });

  it.each([
    { action: 'start', limit: 100_000 },
    { action: 'ready', limit: 15_000 },
    { action: 'join', limit: 15_000 },
  ])('gives the lobby action "$action" $limit ms', async ({ action, limit }) => {
    vi.useFakeTimers();
    const paths = servicePaths(client(hanging));
    let failure: unknown;
    paths.lobbyAction('l1', action).catch((e) => (failure = e));
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(failure).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect((failure as DOMException).name).toBe('TimeoutError');
  });

  it('uses the caller signal in place of the time-out', async () => {
    vi.useFakeTimers();
    const controller = new AbortController();
    let failure: unknown;
    client(hanging)('/lobbies', { signal: controller.signal }).catch((e) => (failure = e));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(failure).toBeUndefined();
    controller.abort(new Error('left the screen'));
    await vi.advanceTimersByTimeAsync(0);
    expect((failure as Error).message).toBe('left the screen');
  });
});

describe('paths', () => {
  const ID = 'a/b?c#d e';
  const ENC = 'a%2Fb%3Fc%23d%20e';
  it.each([
    { call: (p: ReturnType<typeof servicePaths>) => p.getLobby(ID), url: `/lobbies/${ENC}` },
    { call: (p: ReturnType<typeof servicePaths>) => p.lobbyAction(ID, 'leave'), url: `/lobbies/${ENC}/actions` },
    { call: (p: ReturnType<typeof servicePaths>) => p.lobbyByCode('  ab12cd '), url: '/lobbies/code/AB12CD' },
    { call: (p: ReturnType<typeof servicePaths>) => p.gameActionsAfter(ID, 7), url: `/games/${ENC}/actions?after=7` },
    {
      call: (p: ReturnType<typeof servicePaths>) => p.postGameAction(ID, { action: {}, clientActionId: 'c' }),
      url: `/games/${ENC}/actions`,
    },
    { call: (p: ReturnType<typeof servicePaths>) => p.forgeView(ID), url: `/games/${ENC}/forge` },
    { call: (p: ReturnType<typeof servicePaths>) => p.publicUser(ID), url: `/users/${ENC}` },
    {
      call: (p: ReturnType<typeof servicePaths>) => p.startDraftMatch(ID, `${ID}-r1`),
      url: `/cubes/${ENC}/matches/${ENC}-r1`,
    },
  ])('$url', async ({ call, url }) => {
    const { sent, fetch } = answering(200, '{}');
    await call(servicePaths(client(fetch)));
    expect(sent[0].url).toBe(BASE + url);
  });

  it('sends the lobby action with its fields and leaves out a missing expected sequence', async () => {
    const { sent, fetch } = answering(200, '{}');
    const paths = servicePaths(client(fetch));
    await paths.lobbyAction('l1', 'kick', { hostId: 'u1', playerId: 's2', action: 'start' });
    await paths.postGameAction('g1', { action: { type: 'PASS' }, clientActionId: 'c1' });
    expect(JSON.parse(String(sent[0].init.body))).toEqual({ action: 'kick', hostId: 'u1', playerId: 's2' });
    expect(JSON.parse(String(sent[1].init.body))).toEqual({ action: { type: 'PASS' }, clientActionId: 'c1' });
  });
});
