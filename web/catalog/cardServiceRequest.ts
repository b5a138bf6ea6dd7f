import { cardServiceSettings } from './settings';

let nextStart = 0;
let lastSeen = 0;

/**
 * Fetches from the card service, spacing the starts of requests by the configured interval so a
 * screen full of names cannot flood the service. Requests queue in the order they are made; an
 * aborted request leaves the queue at once. `onStart` is called as the request is sent, after its
 * wait in the queue.
 */
export async function cardServiceRequest(
  url: string,
  accept: string,
  signal?: AbortSignal,
  onStart?: () => void,
): Promise<Response> {
  signal?.throwIfAborted();
  const now = Date.now();
  // A clock set back moves the queue back with it; else every request would wait as long as it went back.
  if (now < lastSeen) nextStart -= lastSeen - now;
  lastSeen = now;
  const start = Math.max(now, nextStart);
  nextStart = start + cardServiceSettings().requestInterval;
  if (start > now) await queued(start - now, signal);
  onStart?.();
  return fetch(url, signal ? { headers: { Accept: accept }, signal } : { headers: { Accept: accept } });
}

/** A card-service request that passed its time limit; the message is the user's text. */
export class CardServiceTimeoutError extends Error {
  constructor(timeout: number) {
    super(
      `The card service did not answer within ${Math.round(timeout / 1000)} seconds. Check the connection and try again.`,
    );
    this.name = 'CardServiceTimeoutError';
  }
}

/**
 * Asks the card service and reads its answer with `read`, within the request time limit. The limit
 * counts from when the request is sent (`onStart`, as the install's stall time does): a wait behind
 * the page's other requests is no sign of a service that does not answer. When it passes, the
 * request is aborted and the call rejects with a `CardServiceTimeoutError`; `signal` cancels it.
 */
export async function readCardServiceAnswer<T>(
  url: string,
  accept: string,
  read: (response: Response) => Promise<T>,
  signal?: AbortSignal,
): Promise<T> {
  const controller = new AbortController();
  const cancel = () => controller.abort(signal!.reason);
  if (signal?.aborted) cancel();
  else signal?.addEventListener('abort', cancel, { once: true });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const startClock = () => {
    const { requestTimeout } = cardServiceSettings();
    timer = setTimeout(() => controller.abort(new CardServiceTimeoutError(requestTimeout)), requestTimeout);
  };
  // The abort ends the wait even where an engine goes on reading a body whose request was aborted.
  const stopped = new Promise<never>((_, reject) => {
    const stop = () => reject(controller.signal.reason);
    if (controller.signal.aborted) stop();
    else controller.signal.addEventListener('abort', stop, { once: true });
  });
  stopped.catch(() => undefined);
  try {
    return await Promise.race([cardServiceRequest(url, accept, controller.signal, startClock).then(read), stopped]);
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', cancel);
  }
}

/** Waits `ms` for the request's turn, or until the request is aborted. */
function queued(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const aborted = () => {
      clearTimeout(timer);
      reject(signal!.reason);
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener('abort', aborted);
      resolve();
    }, ms);
    signal?.addEventListener('abort', aborted, { once: true });
  });
}

/** Addresses that come from the card service's answers must be web addresses. */
export function isWebAddress(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  try {
    const { protocol } = new URL(value);
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}
