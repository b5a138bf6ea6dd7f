import { catalogRecords, type CatalogCard } from './catalogCard';
import {
  CARD_STORE,
  CHANGED_ELSEWHERE_TEXT,
  INSTALL_MARKER_KEY,
  STAGING_STORE,
  changeCardDatabase,
  completeTransaction,
  openCardDatabase,
  writeInstallMarker,
} from './cardCatalog';
import { readCardArray, readCardLines, unpackedStream, type CardSink } from './cardFileReader';
import { cardServiceRequest, isWebAddress } from './cardServiceRequest';
import { forgetLookups } from './lookupCard';
import { cardServiceSettings } from './settings';

export type InstallProgress = (value: number, text: string) => void;

export const NO_CARDS_TEXT = 'The card catalog download holds no cards.';
export const BATCH_SIZE = 750;
/**
 * The most batches handed to the store and not yet committed. Each holds its records until it
 * commits, so memory grows by at most this many batches over the one being filled.
 */
export const WRITES_IN_FLIGHT = 4;
/** The size assumed for progress when neither the answer nor the index tells it. */
const ASSUMED_SIZE = 150_000_000;
const MEGABYTE = 1_048_576;
/**
 * The most bytes taken from the network and not yet read by the parser. Past it the download waits
 * for the reading (which waits for the store), so a fast connection does not pile the file up in memory.
 */
export const UNREAD_LIMIT = 16 * MEGABYTE;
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
  const index: unknown = await session.network(response.json());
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
  const stallTimer = () => {
    const { stallTimeout } = cardServiceSettings();
    return setTimeout(() => stop(new Error(stalledText(stallTimeout))), stallTimeout);
  };
  const cancelled = () => stop(cancel?.reason ?? new DOMException('The install was cancelled.', 'AbortError'));
  if (cancel?.aborted) cancelled();
  else cancel?.addEventListener('abort', cancelled, { once: true });
  return {
    /** Aborts the requests when the install stops. */
    signal: controller.signal,
    stop,
    /** Waits for a step of the install, unless it is cancelled first. */
    within: <T>(step: Promise<T>): Promise<T> => Promise.race([step, failed]),
    /** Waits for the card service, giving up after the stall time without an answer. */
    network<T>(step: Promise<T>): Promise<T> {
      const timer = stallTimer();
      return Promise.race([step, failed]).finally(() => clearTimeout(timer));
    },
    /**
     * Asks the card service. The stall time counts from when the request is sent: its wait behind
     * the page's other card-service requests is no sign of a dead connection.
     */
    request(url: string, accept: string): Promise<Response> {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const sending = cardServiceRequest(url, accept, controller.signal, () => (timer = stallTimer()));
      return Promise.race([sending, failed]).finally(() => clearTimeout(timer));
    },
    /** Throws when the install was stopped. */
    check: () => controller.signal.throwIfAborted(),
    end: () => cancel?.removeEventListener('abort', cancelled),
  };
}
type Session = ReturnType<typeof installSession>;

export const stalledText = (timeout: number) =>
  `The card catalog download stopped: nothing arrived for ${Math.round(timeout / 1000)} seconds. Check the connection and try again.`;
export const tooLargeText = (limit: number) =>
  `The card catalog download was stopped: it grew past ${Math.round(limit / MEGABYTE)} MB, far more than the card service announced. The previous catalog is kept.`;
export const BUSY_TEXT = 'Another card library install is still running. Try again when it has finished.';

/**
 * Reads the download from the network, handing on each chunk and reporting the bytes received, so
 * the progress shows the download and not how far the reading behind it got. `take` holds the next
 * read back while the reading is too far behind; only the network's own silence counts as a stall.
 * Fails once more than `limit` bytes arrive. Resolves with the number of bytes.
 */
async function receive(
  response: Response,
  total: number,
  limit: number,
  session: Session,
  progress: InstallProgress,
  take: (chunk: Uint8Array) => Promise<void> | void,
): Promise<number> {
  let bytes = 0;
  const report = (chunk: Uint8Array) => {
    bytes += chunk.length;
    if (bytes > limit) throw new Error(tooLargeText(limit));
    const fraction = Math.min(total > 0 ? bytes / total : bytes / ASSUMED_SIZE, 1);
    progress(5 + Math.round(fraction * 60), `Downloading card catalog… ${Math.round(bytes / MEGABYTE)} MB`);
    return take(chunk);
  };
  if (!response.body) {
    // Without a readable stream the whole body arrives at once, with nothing to watch in between.
    await report(new Uint8Array(await session.within(response.arrayBuffer())));
    return bytes;
  }
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await session.network(reader.read());
      if (done) return bytes;
      await report(value);
    }
  } catch (error) {
    void reader.cancel(error).catch(() => undefined);
    throw error;
  }
}

/** Reads the cards of the file's bytes in file order, by the form its address names. */
async function readFile(bytes: ReadableStream<Uint8Array>, url: string, sink: CardSink): Promise<void> {
  const stream = await unpackedStream(bytes, url.endsWith('.gz'));
  await (url.includes('.jsonl') ? readCardLines(stream, sink) : readCardArray(stream, sink));
}

const stagingName = () => `${STAGING_STORE}-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;

/** Creates this install's empty staging store beside the live one, in a version change of its own. */
async function createStaging(name: string): Promise<IDBDatabase> {
  const current = await openCardDatabase();
  const { version } = current;
  current.close();
  return changeCardDatabase(version + 1, (db) => {
    // Only one install runs at a time: any other staging store is what an unfinished one left.
    for (const store of Array.from(db.objectStoreNames))
      if (store.startsWith(STAGING_STORE)) db.deleteObjectStore(store);
    db.createObjectStore(name, { keyPath: 'nameLower' });
    return true;
  });
}

/**
 * Replaces the live store by this install's staging store in one version change: all or nothing.
 * When the staging store is not there (another install took the database meanwhile) nothing changes.
 */
async function promoteStaging(version: number, name: string): Promise<void> {
  const db = await changeCardDatabase(version + 1, (upgraded, tx) => {
    if (!upgraded.objectStoreNames.contains(name)) return false;
    if (upgraded.objectStoreNames.contains(CARD_STORE)) upgraded.deleteObjectStore(CARD_STORE);
    tx.objectStore(name).name = CARD_STORE;
    return true;
  });
  const swapped = db.objectStoreNames.contains(CARD_STORE) && !db.objectStoreNames.contains(name);
  db.close();
  if (!swapped) throw new Error(CHANGED_ELSEWHERE_TEXT);
}

/** Drops this install's staging store after a failure, so its records do not take space. */
async function dropStaging(name: string): Promise<void> {
  try {
    const current = await openCardDatabase();
    const { version } = current;
    const present = current.objectStoreNames.contains(name);
    current.close();
    if (!present) return;
    const db = await changeCardDatabase(version + 1, (upgraded) => {
      if (upgraded.objectStoreNames.contains(name)) upgraded.deleteObjectStore(name);
      return true;
    });
    db.close();
  } catch {
    // The next install drops it.
  }
}

/** Writes the marker of the catalog now live; when it cannot be written, no marker names an older one. */
function markInstalled(version: string | null, n: number): void {
  try {
    writeInstallMarker(version, n);
  } catch (error) {
    try {
      globalThis.localStorage.removeItem(INSTALL_MARKER_KEY);
    } catch {
      // Nothing more can be done: the error below tells the user.
    }
    throw error;
  }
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
  /** Cancels the install; the previous catalog and its marker stay as they were. */
  signal?: AbortSignal;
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
      return await install(progress, session);
    } finally {
      session.end();
    }
  });
}

async function install(progress: InstallProgress, session: Session): Promise<number> {
  // Progress of a cancelled install goes nowhere: its dialog is gone.
  const report: InstallProgress = (value, text) => {
    if (!session.signal.aborted) progress(value, text);
  };
  report(2, 'Finding the latest Magic card catalog…');
  const entry = await findOracleCards(session);

  report(5, 'Downloading card names, rules and artwork links…');
  const response = await session.request(entry.url, 'application/json, application/gzip');
  if (!response.ok) throw new Error(`Card database download failed (${response.status}).`);
  const total =
    positive(response.headers.get('content-length')) ?? positive(entry.sizes[0]) ?? positive(entry.sizes[1]) ?? 0;
  // The file's unpacked size in the index bounds what may come, packed or not. Not a packed length
  // (the answer's, or the index's compressed size): a server may send the file content-encoded, and
  // the page then receives it unpacked.
  const announced = positive(entry.sizes[1]);
  const limit = announced ? Math.max(announced * ANNOUNCED_MARGIN, UNREAD_LIMIT) : UNANNOUNCED_LIMIT;

  const staging = stagingName();
  let promoted = false;
  let db: IDBDatabase | undefined;
  let changedElsewhere = false;
  // The staging store is made while the download starts; the first batch waits for it.
  const opening = createStaging(staging).then((opened) => {
    opened.onversionchange = () => {
      changedElsewhere = true;
      opened.close();
    };
    return opened;
  });
  opening.catch(() => undefined); // awaited before the first write; a failure must not go unhandled meanwhile
  const staged = async () => (db ??= await session.within(opening));
  try {
    // The download is taken in as fast as it arrives (its progress is what arrived), and read into
    // records and batches behind it at the pace the store takes them. Once the whole file is here,
    // each batch is reported when it has been stored: with the total once every card has been read,
    // before that with what was stored so far.
    let feed!: ReadableStreamDefaultController<Uint8Array>;
    const arriving = new ReadableStream<Uint8Array>({ start: (controller) => void (feed = controller) });
    let readBytes = 0;
    let receivedBytes = 0;
    let caughtUp: (() => void) | undefined;
    const wake = () => {
      caughtUp?.();
      caughtUp = undefined;
    };
    const counted = new TransformStream<Uint8Array, Uint8Array>({
      transform(chunk, controller) {
        readBytes += chunk.length;
        if (receivedBytes - readBytes <= UNREAD_LIMIT) wake();
        controller.enqueue(chunk);
      },
    });
    let arrivedBytes: number | undefined;
    let parsed = 0;
    let n: number | undefined = undefined; // known once every card has been read
    let saved = 0;
    let shown = 68;
    const savedReport = (before: number) => {
      if (arrivedBytes === undefined) return; // the download's progress stands for now
      if (n !== undefined) {
        shown = Math.max(shown, 70 + Math.round(((before + BATCH_SIZE) / n) * 29));
        report(shown, `Saving cards… ${count(saved)} / ${count(n)}`);
      } else {
        // Of the part of the file read so far, the share already stored.
        const fraction = Math.min(readBytes / Math.max(arrivedBytes, 1), 1) * (saved / Math.max(parsed, 1));
        shown = Math.max(shown, 70 + Math.round(fraction * 29));
        report(shown, `Saving cards… ${count(saved)}`);
      }
    };

    // Batches on their way to the store, oldest first. Several are handed over at once, so the store
    // always has the next one queued and never waits for the page to commit or the page for it.
    const writing: Promise<void>[] = [];
    const write = (batch: CatalogCard[]) => {
      let tx: IDBTransaction;
      try {
        tx = db!.transaction(staging, 'readwrite');
        const store = tx.objectStore(staging);
        for (const record of batch) store.put(record);
      } catch (error) {
        throw changedElsewhere ? new Error(CHANGED_ELSEWHERE_TEXT) : error;
      }
      const done = completeTransaction(tx).then(() => {
        const before = saved;
        saved += batch.length;
        savedReport(before);
      });
      done.catch(() => undefined); // awaited in turn below; a failure must not go unhandled meanwhile
      writing.push(done);
    };
    const batch: CatalogCard[] = [];
    const flushFull = async () => {
      while (batch.length >= BATCH_SIZE) {
        if (writing.length >= WRITES_IN_FLIGHT) await writing.shift();
        await staged();
        session.check();
        write(batch.splice(0, BATCH_SIZE));
      }
    };
    const take = (card: unknown): Promise<void> | void => {
      for (const record of catalogRecords(card)) {
        batch.push(record);
        parsed++;
      }
      if (batch.length >= BATCH_SIZE) return flushFull();
    };
    const reading = readFile(arriving.pipeThrough(counted), entry.url, take);
    let readingOver = false;
    // A file that cannot be read stops the download at once.
    reading.catch((error: unknown) => session.stop(error));
    void reading
      .finally(() => {
        readingOver = true;
        wake();
      })
      .catch(() => undefined);
    // Once the reading has stopped its stream takes nothing more.
    const pass = (step: () => void) => {
      try {
        step();
      } catch {
        // The install stops with the reading's own error.
      }
    };
    try {
      arrivedBytes = await receive(response, total, limit, session, report, async (chunk) => {
        receivedBytes += chunk.length;
        pass(() => feed.enqueue(chunk));
        // No more is taken from the network until the reading is back within the limit.
        while (!readingOver && receivedBytes - readBytes > UNREAD_LIMIT)
          await session.within(new Promise<void>((resolve) => (caughtUp = resolve)));
      });
      pass(() => feed.close());
    } catch (error) {
      // A stop (a cancel, a stall, a file that cannot be read) tells its own reason.
      const reason: unknown = session.signal.aborted ? session.signal.reason : error;
      feed.error(reason);
      throw reason;
    }
    report(68, 'Preparing cards for offline search…');
    await session.within(reading);
    n = parsed;
    await staged();
    if (batch.length > 0) write(batch.splice(0));
    while (writing.length > 0) await session.within(writing.shift()!);
    if (n === 0) throw new Error(NO_CARDS_TEXT);
    if (changedElsewhere) throw new Error(CHANGED_ELSEWHERE_TEXT);
    const { version } = await staged();
    db!.close();
    session.check();
    // From here the install completes even if cancelled: the swap and the marker go together.
    await promoteStaging(version, staging);
    promoted = true;
    forgetLookups();
    markInstalled(entry.updatedAt, n);
    progress(100, `${count(n)} cards are ready.`);
    return n;
  } finally {
    if (!promoted) {
      // A staging store still being made is closed once made, then dropped with the rest.
      await opening.then(
        (opened) => opened.close(),
        () => undefined,
      );
      await dropStaging(staging);
    }
  }
}
