// The page side of the catalog install benchmark: the application's install, and the best raw
// pipeline a page could write for the same result (streamed gunzip and parse, the same records,
// batched puts into one store with several batches in flight), each timed inside the page.
import { catalogRecords, type CatalogCard } from '../../web/catalog/catalogCard';
import { installCardCatalog } from '../../web/catalog/installCardCatalog';
import { configureCardService } from '../../web/catalog/settings';

/** The compressed bytes in 16 KB pieces: a decompressor turns each chunk it gets into one buffer. */
const inPieces = () =>
  new TransformStream<Uint8Array, Uint8Array>({
    transform(chunk, controller) {
      for (let start = 0; start < chunk.length; start += 16384)
        controller.enqueue(chunk.subarray(start, start + 16384));
    },
  });

function putAll(db: IDBDatabase, records: CatalogCard[]): Promise<void> {
  return new Promise((resolve, reject) => {
    const tx = db.transaction('cards', 'readwrite');
    const store = tx.objectStore('cards');
    for (const record of records) store.put(record);
    tx.oncomplete = () => resolve();
    tx.onerror = tx.onabort = () => reject(tx.error);
  });
}

/** How many batches the raw pipeline keeps on their way to the store at once: as many as the install
 *  (eight took more CPU in Chromium). */
const RAW_IN_FLIGHT = 4;

async function raw(url: string): Promise<number> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const open = indexedDB.open('raw-pipeline', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('cards', { keyPath: 'nameLower' });
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const response = await fetch(url);
  const reader = response
    .body!.pipeThrough(inPieces())
    .pipeThrough(new DecompressionStream('gzip'))
    .pipeThrough(new TextDecoderStream())
    .getReader();
  let n = 0;
  let pending = '';
  let batch: CatalogCard[] = [];
  // Batches handed to the store and not yet committed, oldest first: the store never waits for the
  // page, and the page waits only when the store is this many batches behind.
  const writing: Promise<void>[] = [];
  const line = (text: string) => {
    if (!text) return;
    for (const record of catalogRecords(JSON.parse(text))) {
      batch.push(record);
      n++;
    }
  };
  const flush = async () => {
    while (batch.length >= 750) {
      if (writing.length >= RAW_IN_FLIGHT) await writing.shift();
      writing.push(putAll(db, batch.splice(0, 750)));
    }
  };
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    const lines = (pending + value).split('\n');
    pending = lines.pop()!;
    for (const text of lines) line(text);
    await flush();
  }
  line(pending);
  await flush();
  if (batch.length) writing.push(putAll(db, batch));
  await Promise.all(writing);
  db.close();
  return n;
}

/** The gunzip stage alone: the decompressed bytes are counted and dropped. */
async function gunzipOnly(url: string): Promise<number> {
  const response = await fetch(url);
  const reader = response.body!.pipeThrough(inPieces()).pipeThrough(new DecompressionStream('gzip')).getReader();
  let bytes = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return bytes;
    bytes += value.length;
  }
}

declare global {
  interface Window {
    /** One timed install: `apiBase` serves the bulk-data index, `fileUrl` the gzipped bulk file it names. */
    runCatalogBench(
      kind: 'install' | 'raw' | 'gunzip',
      service: { apiBase: string; fileUrl: string },
    ): Promise<{ ms: number; records: number }>;
  }
}

window.runCatalogBench = async (kind, service) => {
  configureCardService({ apiBase: service.apiBase, requestInterval: 0 });
  const start = performance.now();
  const records =
    kind === 'install'
      ? await installCardCatalog(() => undefined)
      : kind === 'raw'
        ? await raw(service.fileUrl)
        : await gunzipOnly(service.fileUrl);
  return { ms: performance.now() - start, records };
};
