import { cardServiceRequest, isWebAddress, readJson, unreachable } from './cardServiceRequest';
import {
  UNREAD_LIMIT,
  batch,
  countRead,
  download,
  newTally,
  read,
  saved,
  store,
  type InstallProgress,
} from './installStages';
import { forgetLookups } from './lookupCard';
import { cardServiceSettings } from './settings';
import { stagingStore } from './stagingStore';

export type { InstallProgress } from './installStages';
export { BATCH_SIZE, UNREAD_LIMIT, WRITES_IN_FLIGHT, tooLargeText } from './installStages';
export { MARKER_FAILED_TEXT } from './stagingStore';

export const NO_CARDS_TEXT = 'The card catalog download holds no cards.';
export { UNREACHABLE_TEXT, UNREADABLE_ANSWER_TEXT } from './cardServiceRequest';
const MEGABYTE = 1_048_576;
/**
 * How many times the announced size a download may bring before it is taken for a runaway (but at
 * least the unread limit, so a stale or odd announcement of a small file stops nothing real).
 */
const ANNOUNCED_MARGIN = 4;
/** The most a download may bring when the card service does not tell its size. */
const UNANNOUNCED_LIMIT = 1024 * MEGABYTE;

const count = (n: number) => n.toLocaleString();

interface BulkEntry {
  url: string;
  updatedAt: string | null;
  sizes: unknown[];
}

async function findOracleCards(session: Session): Promise<BulkEntry> {
  const response = await session.request(`${cardServiceSettings().apiBase}/bulk-data`, 'application/json');
  if (!response.ok) throw new Error(`Card catalog request failed (${response.status}).`);
  const index: unknown = await session.network(readJson(response));
  const data = typeof index === 'object' && index !== null ? (index as { data?: unknown }).data : undefined;
  const entry = Array.isArray(data)
    ? data.find(
        (item): item is Record<string, unknown> =>
          typeof item === 'object' && item !== null && (item as { type?: unknown }).type === 'oracle_cards',
      )
    : undefined;
  if (!entry) throw new Error('The Oracle Cards bulk catalog is unavailable.');
  const url = [entry.jsonl_download_uri, entry.download_uri].find((value) => typeof value === 'string' && value);
  if (!isWebAddress(url)) throw new Error('The Oracle Cards download URL is unavailable.');
  return {
    url,
    updatedAt: typeof entry.updated_at === 'string' ? entry.updated_at : null,
    sizes: [entry.compressed_size, entry.size],
  };
}

const positive = (value: unknown) => {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) && n > 0 ? n : undefined;
};

/** A failure in the network itself: the web view's own text ("Load failed", "Failed to fetch") says little. */

/**
 * One install's way of waiting: every wait ends when the caller cancels, and a wait on the card
 * service also ends when no answer or bytes arrive for the stall time, so nothing waits for good.
 */
function installSession(cancel?: AbortSignal) {
  const controller = new AbortController();
  let fail!: (error: unknown) => void;
  const failed = new Promise<never>((_, reject) => (fail = reject));
  failed.catch(() => undefined);
  const stop = (error: unknown) => {
    if (controller.signal.aborted) return;
    controller.abort(error);
    fail(error);
  };
  const stallTimer = (text = stalledText) => {
    const { stallTimeout } = cardServiceSettings();
    return setTimeout(() => stop(new Error(text(stallTimeout))), stallTimeout);
  };
  const fromNetwork = <T>(step: Promise<T>) =>
    step.catch((error: unknown) => {
      throw unreachable(error);
    });
  const cancelled = () => stop(cancel?.reason ?? new DOMException('The install was cancelled.', 'AbortError'));
  if (cancel?.aborted) cancelled();
  else cancel?.addEventListener('abort', cancelled, { once: true });
  return {
    /** Aborts the requests and the stages when the install stops. */
    signal: controller.signal,
    stop,
    /** Waits for a step of the install, unless it is stopped first. */
    within: <T>(step: Promise<T>): Promise<T> => Promise.race([step, failed]),
    /** Waits for the card service, giving up after the stall time without an answer. */
    network<T>(step: Promise<T>): Promise<T> {
      const timer = stallTimer();
      return Promise.race([fromNetwork(step), failed]).finally(() => clearTimeout(timer));
    },
    /** Waits for a change of the database, giving up after the stall time without an answer. */
    database<T>(step: Promise<T>): Promise<T> {
      const timer = stallTimer(databaseStalledText);
      return Promise.race([step, failed]).finally(() => clearTimeout(timer));
    },
    /**
     * Asks the card service. The stall time counts from when the request is sent: its wait behind
     * the page's other card-service requests is no sign of a dead connection.
     */
    request(url: string, accept: string): Promise<Response> {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const sending = cardServiceRequest(url, accept, controller.signal, () => (timer = stallTimer()));
      return Promise.race([fromNetwork(sending), failed]).finally(() => clearTimeout(timer));
    },
    /** Throws when the install was stopped. */
    check: () => controller.signal.throwIfAborted(),
    /**
     * Waits for the ends of a pipeline. The first failure stops the install, and is the one told: a
     * cancel, a stall or a file that cannot be read, not what it made the other stages do.
     */
    async finished(...ends: Promise<unknown>[]): Promise<void> {
      for (const end of ends) end.catch(stop);
      try {
        await Promise.all(ends);
      } catch (error) {
        throw controller.signal.aborted ? (controller.signal.reason as unknown) : error;
      }
    },
    /**
     * Waits for what the install leaves to be tidied away, which must not keep it from ending: not
     * past the stall time, and not past a cancel. Never throws: the install's outcome stands.
     */
    async tidy(step: Promise<unknown>): Promise<void> {
      let timer: ReturnType<typeof setTimeout> | undefined;
      let stopWaiting!: () => void;
      const bounded = new Promise<void>((resolve) => {
        stopWaiting = resolve;
        timer = setTimeout(resolve, cardServiceSettings().stallTimeout);
        // A cancel is most often what ended the install, before its tidying began: it ends the wait too.
        if (cancel?.aborted) resolve();
        else cancel?.addEventListener('abort', stopWaiting, { once: true });
      });
      try {
        await Promise.race([step.catch(() => undefined), bounded]);
      } finally {
        clearTimeout(timer);
        cancel?.removeEventListener('abort', stopWaiting);
      }
    },
    end: () => cancel?.removeEventListener('abort', cancelled),
  };
}
type Session = ReturnType<typeof installSession>;

export const stalledText = (timeout: number) =>
  `The card catalog download stopped: nothing arrived for ${Math.round(timeout / 1000)} seconds. Check the connection and try again.`;
export const databaseStalledText = (timeout: number) =>
  `The local card database did not answer for ${Math.round(timeout / 1000)} seconds. The previous catalog is kept; try again.`;
export const BUSY_TEXT = 'Another card library install is still running. Try again when it has finished.';

/** How many bytes the download should bring, for its progress, and the most it may bring. */
function downloadSize(response: Response, entry: BulkEntry) {
  const expected =
    positive(response.headers.get('content-length')) ?? positive(entry.sizes[0]) ?? positive(entry.sizes[1]) ?? 0;
  // The file's unpacked size in the index bounds what may come, packed or not. Not a packed length
  // (the answer's, or the index's compressed size): a server may send the file content-encoded, and
  // the page then receives it unpacked.
  const announced = positive(entry.sizes[1]);
  const limit = announced ? Math.max(announced * ANNOUNCED_MARGIN, UNREAD_LIMIT) : UNANNOUNCED_LIMIT;
  return { expected, limit };
}

/** The Web Lock every page of the profile takes for the whole install. */
export const INSTALL_LOCK = 'quillmere.cards.install';
let installingHere = false;

/**
 * Runs `install` as the profile's only install: under a Web Lock shared by every page of the
 * profile, and where the page has none, at least as the page's only one. An install that finds
 * another running fails at once rather than waiting behind it.
 */
async function exclusively<T>(install: () => Promise<T>): Promise<T> {
  if (installingHere) throw new Error(BUSY_TEXT);
  installingHere = true;
  try {
    const locks = (globalThis.navigator as Navigator | undefined)?.locks;
    if (!locks || typeof locks.request !== 'function') return await install();
    const busy = Symbol('busy');
    const outcome: T | typeof busy = await locks.request(INSTALL_LOCK, { ifAvailable: true }, (lock) =>
      lock ? install() : busy,
    );
    if (outcome === busy) throw new Error(BUSY_TEXT);
    return outcome;
  } finally {
    installingHere = false;
  }
}

export interface InstallOptions {
  /**
   * Cancels the install; the previous catalog and its marker stay as they were. Once the new
   * catalog has begun to go live, a cancel no longer stops it.
   */
  signal?: AbortSignal;
  /** Called as the new catalog begins to go live: the install then ends as installed, or fails with the previous catalog kept. */
  onSwap?: () => void;
}

/**
 * Downloads the card service's Oracle Cards bulk file and installs it as the local catalog,
 * reporting progress (0 to 100) with a text at each step; resolves with the number of records.
 * Cards are read, turned into records and stored batch by batch as the download arrives, into a
 * staging store that replaces the live one only when complete; a failure or a cancel leaves the
 * previous catalog and its marker as they were.
 * Only one install runs at a time per profile. Rejects with an error whose message is the user's text.
 */
export function installCardCatalog(progress: InstallProgress, options: InstallOptions = {}): Promise<number> {
  return exclusively(async () => {
    const session = installSession(options.signal);
    try {
      return await install(progress, session, options.onSwap);
    } finally {
      session.end();
    }
  });
}

async function install(progress: InstallProgress, session: Session, onSwap?: () => void): Promise<number> {
  // Progress of a cancelled install goes nowhere: its dialog is gone.
  const report: InstallProgress = (value, text) => {
    if (!session.signal.aborted) progress(value, text);
  };
  report(2, 'Finding the latest Magic card catalog…');
  const entry = await findOracleCards(session);

  report(5, 'Downloading card names, rules and artwork links…');
  const response = await session.request(entry.url, 'application/json, application/gzip');
  if (!response.ok) throw new Error(`Card database download failed (${response.status}).`);

  // The file is taken in as it arrives and read into records and batches behind it, at the pace the
  // store takes them, into a staging store that replaces the live one only when complete.
  const staging = stagingStore();
  const tally = newTally();
  const { signal } = session;
  try {
    const cards = batch(tally);
    const bytes = download(response, downloadSize(response, entry), session, tally, report);
    const reading = read(bytes.pipeThrough(countRead(tally), { signal }), entry.url, cards.writable);
    const saving = cards.readable
      .pipeThrough(store(staging, session), { signal })
      .pipeTo(saved(tally, session, report), { signal });
    await session.finished(reading, saving);

    const n = tally.parsed;
    if (n === 0) throw new Error(NO_CARDS_TEXT);
    session.check();
    // From here the install completes even if cancelled, once its swap has begun: the swap and the
    // marker go together. A swap that another connection holds back is given up at the stall time
    // or a cancel, and then makes nothing.
    await staging.swap(entry.updatedAt, n, (step) => session.database(step), onSwap);
    forgetLookups();
    progress(100, `${count(n)} cards are ready.`);
    return n;
  } finally {
    // Dropping the staging store is a version change too, which a connection that does not let go
    // holds back for good: the install ends without it, and the drop is done when it can be.
    await session.tidy(staging.discard());
  }
}
