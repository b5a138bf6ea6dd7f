// The stages of a catalog install, joined by streams: each stage's queue holds its limit, and a full
// queue holds back the stage before it, down to the network.
import { catalogRecords, type CatalogCard } from './catalogCard';
import { readCardArray, readCardLines, unpackedStream, type CardSink } from './cardFileReader';
import type { StagingStore } from './stagingStore';

export type InstallProgress = (value: number, text: string) => void;

export const BATCH_SIZE = 750;
/**
 * The most batches handed to the store and not yet committed. Each holds its records until it
 * commits, so memory grows by at most this many batches over the one being filled.
 */
export const WRITES_IN_FLIGHT = 4;
const MEGABYTE = 1_048_576;
/**
 * The most bytes taken from the network and not yet read by the parser. Past it the download waits
 * for the reading (which waits for the store), so a fast connection does not pile the file up in memory.
 */
export const UNREAD_LIMIT = 16 * MEGABYTE;
/**
 * The most cards read and not yet batched. A piece of text brings a few dozen cards at once; the
 * reading goes on without waiting while they fit.
 */
const CARDS_QUEUED = 100;
/** The size assumed for progress when neither the answer nor the index tells it. */
const ASSUMED_SIZE = 150_000_000;

export const tooLargeText = (limit: number) =>
  `The card catalog download was stopped: it grew past ${Math.round(limit / MEGABYTE)} MB, far more than the card service announced. The previous catalog is kept.`;

const count = (n: number) => n.toLocaleString();

/** How far an install got, shared by the stages for its progress. */
export interface Tally {
  /** Bytes taken from the network. */
  received: number;
  /** Bytes the reading took. */
  read: number;
  /** The bytes of the whole file, once all of it is here. */
  arrived?: number;
  /** Records read so far. */
  parsed: number;
  /** Records of the whole file, once every card is read. */
  total?: number;
  /** Records committed to the staging store. */
  saved: number;
  /** The progress last shown while saving; it never goes back. */
  shown: number;
}

export const newTally = (): Tally => ({ received: 0, read: 0, parsed: 0, saved: 0, shown: 68 });

/** Waits for a step of the install, giving up when the install stops (a cancel, a stall, a failure). */
export interface Waits {
  within<T>(step: Promise<T>): Promise<T>;
  network<T>(step: Promise<T>): Promise<T>;
  /** Waits for a change of the database, giving up after the stall time without an answer. */
  database<T>(step: Promise<T>): Promise<T>;
  check(): void;
}

/**
 * The file from the network, as fast as it arrives while fewer than the unread limit's bytes wait for
 * the reading. Progress tells what arrived, not how far the reading behind it got; only the network's
 * own silence counts as a stall. Fails once more than `limit` bytes arrive.
 */
export function download(
  response: Response,
  size: { expected: number; limit: number },
  waits: Waits,
  tally: Tally,
  report: InstallProgress,
): ReadableStream<Uint8Array> {
  const take = (chunk: Uint8Array) => {
    tally.received += chunk.length;
    if (tally.received > size.limit) throw new Error(tooLargeText(size.limit));
    const fraction = Math.min(tally.received / (size.expected > 0 ? size.expected : ASSUMED_SIZE), 1);
    report(5 + Math.round(fraction * 60), `Downloading card catalog… ${Math.round(tally.received / MEGABYTE)} MB`);
  };
  const arrived = () => {
    tally.arrived = tally.received;
    report(68, 'Preparing cards for offline search…');
  };
  const unread = new ByteLengthQueuingStrategy({ highWaterMark: UNREAD_LIMIT });
  const body = response.body;
  if (!body) {
    // Without a readable stream the whole body arrives at once, with nothing to watch in between.
    return new ReadableStream<Uint8Array>(
      {
        async start(controller) {
          const bytes = new Uint8Array(await waits.within(response.arrayBuffer()));
          take(bytes);
          controller.enqueue(bytes);
          arrived();
          controller.close();
        },
      },
      unread,
    );
  }
  const reader = body.getReader();
  return new ReadableStream<Uint8Array>(
    {
      async pull(controller) {
        try {
          const { done, value } = await waits.network(reader.read());
          if (done) {
            arrived();
            controller.close();
            return;
          }
          take(value);
          controller.enqueue(value);
        } catch (error) {
          void reader.cancel(error).catch(() => undefined);
          throw error;
        }
      },
      cancel: (reason) => reader.cancel(reason).catch(() => undefined),
    },
    unread,
  );
}

/** Counts the bytes the reading takes, for the share of the file stored so far. */
export const countRead = (tally: Tally) =>
  new TransformStream<Uint8Array, Uint8Array>({
    transform(chunk, controller) {
      tally.read += chunk.length;
      controller.enqueue(chunk);
    },
  });

/**
 * Reads the cards of the file in file order, by the form its address names, into `cards`. A file
 * that cannot be read fails the stages after it, and the reader lets go of its bytes (which stops
 * the download).
 */
export async function read(bytes: ReadableStream<Uint8Array>, url: string, cards: WritableStream<unknown>) {
  const writer = cards.getWriter();
  // Waits only when the queue is full: most cards are handed on without a turn of the event loop.
  const take: CardSink = (card) => {
    writer.write(card).catch(() => undefined); // a failure reaches `ready` and the close below
    if (!(writer.desiredSize! > 0)) return writer.ready;
  };
  try {
    const text = await unpackedStream(bytes, url.endsWith('.gz'));
    await (url.includes('.jsonl') ? readCardLines(text, take) : readCardArray(text, take));
    await writer.close();
  } catch (error) {
    await writer.abort(error).catch(() => undefined);
    throw error;
  }
}

/** Turns cards into records, handed on in batches of `BATCH_SIZE`; the last one holds the rest. */
export function batch(tally: Tally): TransformStream<unknown, CatalogCard[]> {
  const filling: CatalogCard[] = [];
  return new TransformStream<unknown, CatalogCard[]>(
    {
      transform(card, controller) {
        for (const record of catalogRecords(card)) {
          filling.push(record);
          tally.parsed++;
        }
        while (filling.length >= BATCH_SIZE) controller.enqueue(filling.splice(0, BATCH_SIZE));
      },
      flush(controller) {
        tally.total = tally.parsed;
        if (filling.length > 0) controller.enqueue(filling.splice(0));
      },
    },
    new CountQueuingStrategy({ highWaterMark: CARDS_QUEUED }),
  );
}

/**
 * Hands each batch to the staging store and passes on its commit. Several are handed over at once, so
 * the store always has the next one queued and never waits for the page to commit or the page for it:
 * the queue of commits holds all but the one `saved` waits for.
 */
export function store(staging: StagingStore, waits: Waits): TransformStream<CatalogCard[], Promise<number>> {
  return new TransformStream<CatalogCard[], Promise<number>>(
    {
      async transform(records, controller) {
        // The staging store is made while the download starts; the first batch waits for it, as
        // long as the install waits for the network: its making is a version change, which a
        // connection that does not let go holds back for good.
        const db = await waits.database(staging.opened);
        waits.check();
        const commit = staging.write(db, records);
        commit.catch(() => undefined); // awaited in turn by `saved`; a failure must not go unhandled meanwhile
        controller.enqueue(commit);
      },
    },
    undefined,
    new CountQueuingStrategy({ highWaterMark: WRITES_IN_FLIGHT - 1 }),
  );
}

/**
 * Waits for each batch's commit in turn. Once the whole file is here each batch is reported when it
 * has been stored: with the total once every card has been read, before that with what was stored so far.
 */
export function saved(tally: Tally, waits: Waits, report: InstallProgress): WritableStream<Promise<number>> {
  return new WritableStream<Promise<number>>({
    async write(commit) {
      const before = tally.saved;
      tally.saved += await waits.within(commit);
      if (tally.arrived === undefined) return; // the download's progress stands for now
      if (tally.total !== undefined) {
        tally.shown = Math.max(tally.shown, 70 + Math.round(((before + BATCH_SIZE) / tally.total) * 29));
        report(tally.shown, `Saving cards… ${count(tally.saved)} / ${count(tally.total)}`);
      } else {
        // Of the part of the file read so far, the share already stored.
        const share = Math.min(tally.read / Math.max(tally.arrived, 1), 1) * (tally.saved / Math.max(tally.parsed, 1));
        tally.shown = Math.max(tally.shown, 70 + Math.round(share * 29));
        report(tally.shown, `Saving cards… ${count(tally.saved)}`);
      }
    },
  });
}
