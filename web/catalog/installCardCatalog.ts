import { catalogRecords, type CatalogCard } from './catalogCard';
import { CARD_STORE, STAGING_STORE, completeTransaction, openCardDatabase, writeInstallMarker } from './cardCatalog';
import { readCardArray, readCardLines, unpackedStream } from './cardFileReader';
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

const count = (n: number) => n.toLocaleString();

interface BulkEntry {
  url: string;
  updatedAt: string | null;
  sizes: unknown[];
}

async function findOracleCards(): Promise<BulkEntry> {
  const response = await cardServiceRequest(`${cardServiceSettings().apiBase}/bulk-data`, 'application/json');
  if (!response.ok) throw new Error(`Card catalog request failed (${response.status}).`);
  const index: unknown = await response.json();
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

/** Passes the download through while reporting its progress; bytes past the total count as done. */
function countedDownload(response: Response, total: number, progress: InstallProgress): ReadableStream<Uint8Array> {
  let bytes = 0;
  const report = new TransformStream<Uint8Array, Uint8Array>({
    transform(chunk, controller) {
      bytes += chunk.length;
      const fraction = Math.min(total > 0 ? bytes / total : bytes / ASSUMED_SIZE, 1);
      progress(5 + Math.round(fraction * 60), `Downloading card catalog… ${Math.round(bytes / MEGABYTE)} MB`);
      controller.enqueue(chunk);
    },
  });
  if (response.body) return response.body.pipeThrough(report);
  // Without a readable stream the whole body arrives at once, with no progress in between.
  return new ReadableStream<Uint8Array>({
    async start(controller) {
      controller.enqueue(new Uint8Array(await response.arrayBuffer()));
      controller.close();
    },
  }).pipeThrough(report);
}

/** Creates an empty staging store beside the live one, in a version change of its own. */
async function createStaging(): Promise<IDBDatabase> {
  const current = await openCardDatabase();
  const version = current.version;
  current.close();
  return openCardDatabase(version + 1, (db) => {
    if (db.objectStoreNames.contains(STAGING_STORE)) db.deleteObjectStore(STAGING_STORE);
    db.createObjectStore(STAGING_STORE, { keyPath: 'nameLower' });
  });
}

/** Replaces the live store by the staging store in one version change: all or nothing. */
async function promoteStaging(version: number): Promise<void> {
  const db = await openCardDatabase(version + 1, (upgraded, tx) => {
    if (upgraded.objectStoreNames.contains(CARD_STORE)) upgraded.deleteObjectStore(CARD_STORE);
    tx.objectStore(STAGING_STORE).name = CARD_STORE;
  });
  db.close();
}

/** Drops a staging store a failed install left, so its records do not take space until the next one. */
async function dropStaging(): Promise<void> {
  try {
    const current = await openCardDatabase();
    const { version } = current;
    const hasStaging = current.objectStoreNames.contains(STAGING_STORE);
    current.close();
    if (hasStaging) (await openCardDatabase(version + 1, (db) => db.deleteObjectStore(STAGING_STORE))).close();
  } catch {
    // The next install clears it.
  }
}

/**
 * Downloads the card service's Oracle Cards bulk file and installs it as the local catalog,
 * reporting progress (0 to 100) with a text at each step; resolves with the number of records.
 * Cards are read, turned into records and stored batch by batch as the download arrives, into a
 * staging store that replaces the live one only when complete; a failure leaves the previous
 * catalog and its marker as they were. Rejects with an error whose message is the user's text.
 */
export async function installCardCatalog(progress: InstallProgress): Promise<number> {
  progress(2, 'Finding the latest Magic card catalog…');
  const entry = await findOracleCards();

  progress(5, 'Downloading card names, rules and artwork links…');
  const response = await cardServiceRequest(entry.url, 'application/json, application/gzip');
  if (!response.ok) throw new Error(`Card database download failed (${response.status}).`);
  const total =
    positive(response.headers.get('content-length')) ?? positive(entry.sizes[0]) ?? positive(entry.sizes[1]) ?? 0;
  const download = countedDownload(response, total, progress);

  const db = await createStaging();
  let completed = false;
  try {
    let n = 0;
    const batch: CatalogCard[] = [];
    // Batches on their way to the store, oldest first. Several are handed over at once, so the store
    // always has the next one queued and never waits for the page to commit or the page for it.
    const writing: Promise<void>[] = [];
    const write = (records: CatalogCard[]) => {
      const tx = db.transaction(STAGING_STORE, 'readwrite');
      const store = tx.objectStore(STAGING_STORE);
      for (const record of records) store.put(record);
      const done = completeTransaction(tx);
      done.catch(() => undefined); // awaited in turn below; a failure must not go unhandled meanwhile
      writing.push(done);
    };
    const flushFull = async () => {
      while (batch.length >= BATCH_SIZE) {
        if (writing.length >= WRITES_IN_FLIGHT) await writing.shift();
        write(batch.splice(0, BATCH_SIZE));
      }
    };
    const take = (card: unknown): Promise<void> | void => {
      for (const record of catalogRecords(card)) {
        batch.push(record);
        n++;
      }
      if (batch.length >= BATCH_SIZE) return flushFull();
    };
    const stream = await unpackedStream(download, entry.url.endsWith('.gz'));
    await (entry.url.includes('.jsonl') ? readCardLines(stream, take) : readCardArray(stream, take));
    progress(68, 'Preparing cards for offline search…');
    if (batch.length > 0) write(batch);
    while (writing.length > 0) await writing.shift();
    if (n === 0) throw new Error(NO_CARDS_TEXT);
    // Every batch is stored by now; report them in order as the saved counts.
    for (let t = 0; t < n; t += BATCH_SIZE) {
      progress(
        70 + Math.round(((t + BATCH_SIZE) / n) * 29),
        `Saving cards… ${count(Math.min(t + BATCH_SIZE, n))} / ${count(n)}`,
      );
    }
    const { version } = db;
    db.close();
    await promoteStaging(version);
    completed = true;
    forgetLookups();
    writeInstallMarker(entry.updatedAt, n);
    progress(100, `${count(n)} cards are ready.`);
    return n;
  } finally {
    db.close();
    if (!completed) await dropStaging();
  }
}
