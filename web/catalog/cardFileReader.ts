// Reads the card objects of the bulk file from its byte stream as the bytes arrive: only the line
// (or array element) being read is held, never the whole file, its text or all its cards.

/** The longest line or array element taken as one card; a card object is a few kilobytes. */
export const MAX_CARD_TEXT = 16 * 1024 * 1024;
export const CARD_TOO_LARGE_TEXT = 'The card catalog file holds an entry too large to be a card.';
export const DAMAGED_FILE_TEXT =
  'The card catalog file is incomplete or damaged. The previous catalog is kept; try again.';

/**
 * Parses JSON text of the file. A fault is told in a sentence of ours: the reader's own text
 * ("Unterminated string in JSON at position 40") means nothing to the user.
 */
function parse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(DAMAGED_FILE_TEXT);
  }
}

/** Called with each card in file order; a returned promise is awaited before reading on. */
export type CardSink = (card: unknown) => void | Promise<void>;

const GZIP_SIGNATURE = [0x1f, 0x8b];
/**
 * The most bytes handed on at once. A fast download can arrive as one chunk of megabytes, and a
 * decompressor or text decoder turns a chunk into one buffer or string as a whole: WebKit gunzips an
 * 8 MB chunk into a 90 MB buffer, and its collector takes such buffers back late. Passing pieces on
 * keeps each buffer and string small, so memory during an install stays near the file's size.
 */
const PACKED_PIECE = 16 * 1024;
const TEXT_PIECE = 64 * 1024;

function* pieces(chunk: Uint8Array, size: number): Generator<Uint8Array> {
  if (chunk.length <= size) {
    yield chunk;
    return;
  }
  for (let start = 0; start < chunk.length; start += size) yield chunk.subarray(start, start + size);
}

/**
 * Gunzips the stream when its address asked for it and its first bytes carry the gzip signature;
 * bytes that already arrive unpacked (a server that sent them content-encoded) are read as they are.
 */
export async function unpackedStream(
  stream: ReadableStream<Uint8Array>,
  gzipAddress: boolean,
): Promise<ReadableStream<Uint8Array>> {
  if (!gzipAddress) return stream;
  const reader = stream.getReader();
  const head: Uint8Array[] = [];
  let size = 0;
  let ended = false;
  while (size < GZIP_SIGNATURE.length) {
    const { done, value } = await reader.read();
    if (done) {
      ended = true;
      break;
    }
    head.push(value);
    size += value.length;
  }
  const byte = (index: number) => {
    for (const chunk of head) {
      if (index < chunk.length) return chunk[index];
      index -= chunk.length;
    }
    return -1;
  };
  const gzipped = GZIP_SIGNATURE.every((value, index) => byte(index) === value);
  let failedBefore: { error: unknown } | undefined;
  const joined = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of head) for (const piece of pieces(chunk, PACKED_PIECE)) controller.enqueue(piece);
      if (ended) controller.close();
    },
    async pull(controller) {
      let next: ReadableStreamReadResult<Uint8Array>;
      try {
        next = await reader.read();
      } catch (error) {
        failedBefore = { error };
        throw error;
      }
      if (next.done) controller.close();
      else for (const piece of pieces(next.value, PACKED_PIECE)) controller.enqueue(piece);
    },
    cancel: (reason) => reader.cancel(reason),
  });
  if (!gzipped) return joined;
  const unpacked = joined
    .pipeThrough(new DecompressionStream('gzip') as unknown as ReadableWritablePair<Uint8Array, Uint8Array>)
    .getReader();
  return new ReadableStream<Uint8Array>({
    async pull(controller) {
      let next: ReadableStreamReadResult<Uint8Array>;
      try {
        next = await unpacked.read();
      } catch {
        // A failure of the download (the network, a stop) is told as it is; one the unpacking
        // found is a damaged file, whatever the decompressor's own words for it.
        throw failedBefore ? failedBefore.error : new Error(DAMAGED_FILE_TEXT);
      }
      if (next.done) controller.close();
      else controller.enqueue(next.value);
    },
    cancel: (reason) => unpacked.cancel(reason),
  });
}

/** Reads the text of a byte stream chunk by chunk as UTF-8 and hands each piece to `take`. */
async function readText(
  stream: ReadableStream<Uint8Array>,
  take: (text: string) => void | Promise<void>,
): Promise<void> {
  const decoder = new TextDecoder();
  const reader = stream.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      for (const piece of pieces(value, TEXT_PIECE)) {
        const text = decoder.decode(piece, { stream: true });
        if (text) await take(text);
      }
    }
    const rest = decoder.decode();
    if (rest) await take(rest);
  } catch (error) {
    // Stop the download too, rather than leave it stalled until the page lets go of it.
    await reader.cancel(error).catch(() => undefined);
    throw error;
  } finally {
    reader.releaseLock();
  }
}

/** Reads a JSON-lines file: one card per line, LF or CR LF endings, blank lines skipped. */
export async function readCardLines(stream: ReadableStream<Uint8Array>, sink: CardSink): Promise<void> {
  let pending = '';
  // Waits only when the sink asks it to: most lines are read without a turn of the event loop.
  const line = (text: string): void | Promise<void> => {
    if (text.endsWith('\r')) text = text.slice(0, -1);
    if (text.trim() === '') return;
    return sink(parse(text));
  };
  await readText(stream, async (chunk) => {
    let start = 0;
    for (let end = chunk.indexOf('\n'); end >= 0; end = chunk.indexOf('\n', start)) {
      const text = pending ? pending + chunk.slice(start, end) : chunk.slice(start, end);
      pending = '';
      start = end + 1;
      const done = line(text);
      if (done) await done;
    }
    if (start < chunk.length) {
      pending = pending ? pending + chunk.slice(start) : chunk.slice(start);
      if (pending.length > MAX_CARD_TEXT) throw new Error(CARD_TOO_LARGE_TEXT);
    }
  });
  await line(pending);
}

const QUOTE = 34,
  BACKSLASH = 92,
  COMMA = 44,
  OPEN_SQUARE = 91,
  CLOSE_SQUARE = 93,
  OPEN_CURLY = 123,
  CLOSE_CURLY = 125;
const isBlank = (code: number) => code === 32 || code === 9 || code === 10 || code === 13;

/**
 * Reads a file that is one JSON array of cards, element by element. The text between the array's
 * top-level commas is parsed on its own; a fault in the array's own punctuation (an empty element,
 * text after the array, an array that never closes) is a damaged file as much as a faulty card is.
 * A file that is valid JSON but no array has no cards.
 */
export async function readCardArray(stream: ReadableStream<Uint8Array>, sink: CardSink): Promise<void> {
  type Phase = 'before' | 'elements' | 'after' | 'other';
  let phase = 'before' as Phase;
  let depth = 0;
  let inString = false;
  let escaped = false;
  let element = '';
  let seenElement = false;
  const finish = async (text: string, closing: boolean) => {
    if (text.trim() === '') {
      // "[]" is an empty list; "[,", "[1,]" and "[1,,2]" are faults of the JSON text.
      if (closing && !seenElement) return;
      throw new Error(DAMAGED_FILE_TEXT);
    }
    seenElement = true;
    const done = sink(parse(text));
    if (done) await done;
  };
  await readText(stream, async (chunk) => {
    let start = 0;
    for (let i = 0; phase !== 'other' && i < chunk.length; i++) {
      const code = chunk.charCodeAt(i);
      if (phase === 'before') {
        if (isBlank(code)) continue;
        if (code === OPEN_SQUARE) {
          phase = 'elements';
          start = i + 1;
          continue;
        }
        phase = 'other';
        start = i;
        break;
      }
      if (phase === 'after') {
        if (!isBlank(code)) throw new Error(DAMAGED_FILE_TEXT);
        continue;
      }
      if (inString) {
        if (escaped) escaped = false;
        else if (code === BACKSLASH) escaped = true;
        else if (code === QUOTE) inString = false;
        continue;
      }
      if (code === QUOTE) inString = true;
      else if (code === OPEN_CURLY || code === OPEN_SQUARE) depth++;
      else if ((code === CLOSE_CURLY || code === CLOSE_SQUARE) && depth > 0) depth--;
      else if (depth === 0 && (code === COMMA || code === CLOSE_SQUARE)) {
        const text = element + chunk.slice(start, i);
        element = '';
        start = i + 1;
        if (code === CLOSE_SQUARE) phase = 'after';
        await finish(text, code === CLOSE_SQUARE);
      }
    }
    if (phase === 'elements' || phase === 'other') {
      element += chunk.slice(start);
      if (element.length > MAX_CARD_TEXT) throw new Error(CARD_TOO_LARGE_TEXT);
    }
  });
  if (phase === 'other')
    parse(element); // valid JSON that is no list: no cards
  else if (phase !== 'after') throw new Error(DAMAGED_FILE_TEXT); // empty, or an array that never closes
}
