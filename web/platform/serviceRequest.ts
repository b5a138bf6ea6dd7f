import { SignInRefusedError, TableClosedError, UnreadableAnswerError } from './errors';
import { sessionItem } from './session';
import { REMOTE_TOKEN_KEY, type KeyValueStorage } from './storage';

export const NOT_CONFIGURED_TEXT = 'Quillmere online services are not configured.';
export const DEFAULT_TIMEOUT_MS = 15_000;
/** Starting a game makes the services seat bots and build decks; it may take a minute. */
export const LOBBY_START_TIMEOUT_MS = 100_000;

export interface ServiceRequestOptions {
  method?: string;
  /** A JSON text. */
  body?: string;
  /** Replaces the default time-out. */
  signal?: AbortSignal;
  headers?: Record<string, string>;
  /** Time-out in place of the default 15,000 ms, when no signal is given. */
  timeoutMs?: number;
}

export type ServiceRequest = (path: string, options?: ServiceRequestOptions) => Promise<unknown>;
export type FetchLike = (url: string, init: RequestInit) => Promise<Response>;

export interface ServiceClientEnvironment {
  /** The service base with its trailing "/" already removed; empty means local play. */
  base: string;
  storage: KeyValueStorage;
  fetch: FetchLike;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** Marks a body that is not JSON; an empty body reads as an empty object. */
const NOT_JSON = Symbol('not JSON');

function parseBody(text: string): unknown {
  if (text.trim() === '') return {};
  try {
    return JSON.parse(text);
  } catch {
    return NOT_JSON;
  }
}

const errorText = (body: unknown): string | undefined =>
  isRecord(body) && typeof body.error === 'string' && body.error !== '' ? body.error : undefined;

/** Builds the one request function of the online services for a base, a storage and a fetch. */
export function createServiceRequest(env: ServiceClientEnvironment): ServiceRequest {
  return async function serviceRequest(path, options = {}) {
    if (env.base === '') throw new Error(NOT_CONFIGURED_TEXT);
    const token = sessionItem(env.storage, REMOTE_TOKEN_KEY);
    const headers = new Headers();
    if (options.body !== undefined) headers.set('Content-Type', 'application/json');
    if (token) headers.set('Authorization', `Bearer ${token}`);
    for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value);

    let timer: ReturnType<typeof setTimeout> | undefined;
    let signal = options.signal;
    if (!signal) {
      const controller = new AbortController();
      timer = setTimeout(
        () => controller.abort(new DOMException('The operation timed out.', 'TimeoutError')),
        options.timeoutMs ?? DEFAULT_TIMEOUT_MS,
      );
      signal = controller.signal;
    }
    try {
      const response = await env.fetch(env.base + path, {
        method: options.method ?? 'GET',
        headers,
        body: options.body,
        signal,
      });
      const body = parseBody(await response.text());
      if (response.status === 410 && isRecord(body) && body.code === 'TABLE_CLOSED') {
        throw new TableClosedError(errorText(body));
      }
      if (response.status < 200 || response.status > 299) {
        const text = errorText(body) ?? `Quillmere service error (${response.status}).`;
        throw response.status === 401 ? new SignInRefusedError(text) : new Error(text);
      }
      // A page in place of the services' answer (a portal's, a proxy's) is no answer, even where
      // nothing is read from it: the services never saw the request.
      if (body === NOT_JSON) throw new UnreadableAnswerError();
      return body;
    } finally {
      if (timer !== undefined) clearTimeout(timer);
    }
  };
}

/** The POST form: the value is sent as JSON. */
export function postJson(
  request: ServiceRequest,
  path: string,
  value: unknown,
  options: Omit<ServiceRequestOptions, 'method' | 'body'> = {},
): Promise<unknown> {
  return request(path, { ...options, method: 'POST', body: JSON.stringify(value) });
}
