import { catalogKey, isCatalogCard, preferLargeImages, toCatalogCard, type CatalogCard } from './catalogCard';
import { hasInstallMarker, readArtworkOverrides, readCards } from './cardCatalog';
import { readCardServiceAnswer } from './cardServiceRequest';
import { cardServiceSettings } from './settings';

/**
 * How long a name whose look-up failed is not asked of the card service again. Meanwhile it reads
 * as not available now (what the local catalog has of it, else null), and nothing is remembered.
 */
export const RETRY_PAUSE_MS = 60_000;

/** What a look-up came to: `answer` is false when it failed, so that its card is not remembered. */
interface Outcome {
  card: CatalogCard | null;
  answer: boolean;
}

/** A look-up on its way, shared by every caller of its name until none of them waits any more. */
interface Running {
  generation: number;
  outcome: Promise<Outcome>;
  stop: AbortController;
  /** Callers that wait for it; one that can never stop waiting counts for good. */
  waiters: number;
}

// Shared by every screen for the life of the page.
const memo = new Map<string, CatalogCard | null>();
const inFlight = new Map<string, Running>();
/** When the card service last failed a look-up of each name. */
const failedAt = new Map<string, number>();
/** Counts the emptyings of the memo: a look-up started before one writes nothing after it. */
let generation = 0;

/**
 * Empties the memo after a completed install, and the pauses after failures: the card service has
 * just answered. Look-ups already running finish without writing to the memo.
 */
export function forgetLookups(): void {
  memo.clear();
  failedAt.clear();
  generation++;
}

/** Forgets the remembered result of one name, after its override changed. */
export function forgetLookup(name: string): void {
  memo.delete(catalogKey(name));
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The card service was busy or broken rather than answering about the card. */
class NoAnswerError extends Error {}

const NOT_FOUND = Symbol('not found');

/** A card object names its card; an error object or anything else the service sends does not. */
const isCardObject = (value: unknown): value is Record<string, unknown> =>
  isObject(value) && typeof value.name === 'string' && value.name !== '';

/**
 * Asks the card service for the card of that exact name: the card, or null when the service says
 * it knows no such card (a 404, and only that). Throws on anything else: no answer in time, the
 * network, any other status (a 408, a proxy's 403, 5xx, 429) or a body that is not a card.
 */
async function requestExactName(name: string, signal: AbortSignal): Promise<CatalogCard | null> {
  const url = `${cardServiceSettings().apiBase}/cards/named?exact=${encodeURIComponent(name)}`;
  const answer: unknown = await readCardServiceAnswer(
    url,
    'application/json;q=0.9,*/*;q=0.8',
    (response) => {
      if (response.status === 404) return Promise.resolve(NOT_FOUND);
      if (!response.ok) throw new NoAnswerError(`status ${response.status}`);
      return response.json();
    },
    signal,
  );
  if (answer === NOT_FOUND) return null;
  if (!isCardObject(answer)) throw new NoAnswerError('an answer that is no card');
  return toCatalogCard(answer, name);
}

const pausing = (key: string, now = Date.now()) => {
  const at = failedAt.get(key);
  // A clock set back ends the pause rather than lengthen it.
  return at !== undefined && now >= at && now - at < RETRY_PAUSE_MS;
};

async function findCard(name: string, key: string, signal: AbortSignal): Promise<Outcome> {
  let local: CatalogCard | undefined;
  let localRead = true;
  if (hasInstallMarker()) {
    const stored = await readCards((store) => store.get(key), undefined).catch(() => {
      localRead = false;
      return undefined;
    });
    if (isCatalogCard(stored)) {
      if (stored.imageUrl) return { card: preferLargeImages(stored), answer: true };
      local = stored;
    }
  }
  // The card service is asked only when the local copy has no image; should it fail, the local
  // record (rules and costs without artwork) is better than nothing, but is not the answer.
  if (pausing(key)) return { card: local ?? null, answer: false };
  try {
    const remote = await requestExactName(name, signal);
    // "Not found" is an answer only when the local catalog could be read too; else it is paused as
    // a failure is, so that a broken database does not send every look-up to the card service.
    if (remote === null && !localRead) throw new NoAnswerError('not found, and the local catalog unread');
    return { card: remote ?? local ?? null, answer: true };
  } catch {
    if (!signal.aborted) failedAt.set(key, Date.now());
    return { card: local ?? null, answer: false };
  }
}

/** Starts the look-up of a name; what it finds is written only while the memo is the one it began with. */
function start(name: string, key: string): Running {
  const began = generation;
  const stop = new AbortController();
  const outcome = findCard(name, key, stop.signal)
    .catch((): Outcome => ({ card: null, answer: false }))
    .then((found) => {
      if (inFlight.get(key) === running) inFlight.delete(key);
      if (found.answer && began === generation && !stop.signal.aborted) {
        memo.set(key, found.card);
        failedAt.delete(key);
      }
      return found;
    });
  const running: Running = { generation: began, outcome, stop, waiters: 0 };
  inFlight.set(key, running);
  return running;
}

/**
 * The catalog data of a card by name: the user's chosen printing, then what this page already
 * looked up, then the local catalog, then the card service. A card or the card service's "not
 * found" is remembered until an install completes, the name's override changes or the page
 * reloads; a failure is not: the name is asked again once a short pause has passed, and reads as
 * null (or as the local record without its image) until then. Never throws; with a `signal`, it
 * rejects with the abort's reason when the signal aborts, and a look-up that no caller waits for
 * any more is given up (leaving the card-service queue).
 */
export function lookupCard(name: string, signal?: AbortSignal): Promise<CatalogCard | null> {
  if (signal?.aborted) return Promise.reject(signal.reason);
  const key = catalogKey(name);
  const override = readArtworkOverrides().get(key);
  if (override) return Promise.resolve(preferLargeImages(override));
  if (memo.has(key)) return Promise.resolve(memo.get(key)!);
  const shared = inFlight.get(key);
  const running = shared && shared.generation === generation ? shared : start(name, key);
  running.waiters++;
  const answer = running.outcome.then(({ card }) => card);
  if (!signal) return answer;
  return new Promise<CatalogCard | null>((resolve, reject) => {
    const leave = () => {
      reject(signal.reason);
      if (--running.waiters > 0) return;
      running.stop.abort(signal.reason);
      if (inFlight.get(key) === running) inFlight.delete(key);
    };
    signal.addEventListener('abort', leave, { once: true });
    void answer.then((card) => {
      signal.removeEventListener('abort', leave);
      resolve(card);
    });
  });
}
