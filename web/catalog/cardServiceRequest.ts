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
