import { cardServiceSettings } from './settings';

/** A request waiting for its turn to be sent. */
interface Waiting {
  go(): void;
}

// The page's one queue of card-service requests, in the order they were made. A request that is
// aborted while it waits leaves it and takes no turn, so requests that nobody waits for any more
// hold back no later one.
const waiting: Waiting[] = [];
let lastSent: number | undefined;
let turn: ReturnType<typeof setTimeout> | undefined;

/**
 * How long the next request waits after the last one was sent. A clock set back moves the queue
 * back with it: no wait is longer than the interval, else every request would wait as long as it went back.
 */
function waitFromNow(): number {
  if (lastSent === undefined) return 0;
  const { requestInterval } = cardServiceSettings();
  return Math.min(requestInterval, Math.max(0, lastSent + requestInterval - Date.now()));
}

function send(request: Waiting): void {
  lastSent = Date.now();
  request.go();
}

/** Times the next turn from the last send; a timer timed earlier no longer counts. */
function armTurn(): void {
  clearTimeout(turn);
  const armed: ReturnType<typeof setTimeout> = setTimeout(() => {
    if (turn === armed) nextTurn();
  }, waitFromNow());
  turn = armed;
}

/** Sends the first waiting request when the interval has passed, and times the next turn. */
function nextTurn(): void {
  turn = undefined;
  const first = waiting.shift();
  if (!first) return;
  send(first);
  if (waiting.length > 0) armTurn();
}

/** Waits for the request's turn, or until the request is aborted. */
function queued(signal?: AbortSignal): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const request: Waiting = {
      go: () => {
        signal?.removeEventListener('abort', aborted);
        resolve();
      },
    };
    const aborted = () => {
      const index = waiting.indexOf(request);
      if (index < 0) return;
      waiting.splice(index, 1);
      if (waiting.length === 0) {
        clearTimeout(turn);
        turn = undefined;
      }
      reject(signal!.reason);
    };
    signal?.addEventListener('abort', aborted, { once: true });
    waiting.push(request);
    // Timed again from the last send on each new request, so the turn rests on a timer of now.
    armTurn();
  });
}

/**
 * Fetches from the card service, spacing the starts of requests by the configured interval so a
 * screen full of names cannot flood the service. Requests queue in the order they are made; an
 * aborted request leaves the queue at once and gives its turn to the next. `onStart` is called as
 * the request is sent, after its wait in the queue.
 */
export async function cardServiceRequest(
  url: string,
  accept: string,
  signal?: AbortSignal,
  onStart?: () => void,
): Promise<Response> {
  signal?.throwIfAborted();
  // With nothing waiting and the interval passed, the request goes at once, without a turn of the event loop.
  if (waiting.length === 0 && turn === undefined && waitFromNow() === 0) send({ go: () => undefined });
  else await queued(signal);
  onStart?.();
  return fetch(url, signal ? { headers: { Accept: accept }, signal } : { headers: { Accept: accept } });
}

export const UNREACHABLE_TEXT = 'The card service could not be reached. Check the connection and try again.';

/** A request that never reached the card service fails with the engine's own words ("Failed to fetch"); the user reads ours. */
export const unreachable = (error: unknown) => (error instanceof TypeError ? new Error(UNREACHABLE_TEXT) : error);

export const UNREADABLE_ANSWER_TEXT =
  'The card service sent an answer that could not be read. Check the connection and try again.';

/**
 * The JSON body of a card-service answer. A body that is not JSON (a proxy's or a portal's page) is
 * told in our sentence: the JSON reader's own text ("Unexpected token '<'") means nothing to the user.
 */
export const readJson = (response: Response): Promise<unknown> =>
  response.json().catch((error: unknown) => {
    // A body cut off on the network is no fault of its text, and keeps its own sentence.
    throw error instanceof SyntaxError ? new Error(UNREADABLE_ANSWER_TEXT) : error;
  });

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
