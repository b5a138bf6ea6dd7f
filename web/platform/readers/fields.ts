/**
 * Field readers shared by every record reader. A record from the services, a peer or storage is
 * untrusted: each field is taken only as its own kind (texts as texts, numbers finite and in
 * range, lists as lists, enumerations as one of their words), own properties only. A field that is
 * present but unreadable takes its empty value and marks the note, so that the local store knows
 * the stored text was damaged; an absent field is simply empty.
 */

/** Whether a reader had to replace or leave out something it was given. */
export interface ReadNote {
  damaged: boolean;
}

/** A note for readers whose caller does not care whether anything was mended. */
export const ignoredNote = (): ReadNote => ({ damaged: false });

/** A plain JSON object: not null, not a list. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The limits of a number field; whole numbers unless `fraction` is set. */
export interface NumberRange {
  min?: number;
  max?: number;
  fraction?: boolean;
}

/**
 * The latest time a `Date` can hold. An activity stamp that cannot be read reads as this time: ahead
 * of any clock, like a stamp written before the clock was set back, so the local store's load counts
 * it as now and restamps it rather than expiring a game in play.
 */
export const LATEST_TIME = 8.64e15;
/** Times are milliseconds since the epoch within the range a `Date` can hold. */
export const TIME: NumberRange = { min: 0, max: LATEST_TIME };
/** Counts shown to users: whole and not negative. */
export const COUNT: NumberRange = { min: 0, max: Number.MAX_SAFE_INTEGER };
/** A seed drawn as an unsigned 32-bit number. */
export const UINT32: NumberRange = { min: 0, max: 0xffff_ffff };

export function inRange(value: unknown, range: NumberRange): value is number {
  return (
    typeof value === 'number' &&
    Number.isFinite(value) &&
    (range.fraction === true || Number.isInteger(value)) &&
    value >= (range.min ?? -Number.MAX_VALUE) &&
    value <= (range.max ?? Number.MAX_VALUE)
  );
}

/** A reader of one record's fields. Every method takes the field's name and its empty value. */
export interface Fields {
  /** The raw own value of a field, or undefined. */
  raw(key: string): unknown;
  has(key: string): boolean;
  text(key: string, empty?: string): string;
  optText(key: string): string | undefined;
  /** A text, or null when absent or null. */
  textOrNull(key: string): string | null;
  number(key: string, range: NumberRange, empty: number): number;
  optNumber(key: string, range: NumberRange): number | undefined;
  /** A time, undefined when absent, `LATEST_TIME` when present but unreadable. */
  optStamp(key: string): number | undefined;
  flag(key: string, empty?: boolean): boolean;
  optFlag(key: string): boolean | undefined;
  oneOf<T extends string>(key: string, words: readonly T[], empty: T): T;
  optOneOf<T extends string>(key: string, words: readonly T[]): T | undefined;
  texts(key: string): string[];
  list<T>(key: string, read: (item: unknown, note: ReadNote) => T | undefined): T[];
  optList<T>(key: string, read: (item: unknown, note: ReadNote) => T | undefined): T[] | undefined;
  /** A map of own keys to texts, in an object without a prototype. */
  textMap(key: string): Record<string, string>;
}

export function fieldsOf(record: Record<string, unknown>, note: ReadNote): Fields {
  return new RecordFields(record, note);
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isFlag = (value: unknown): value is boolean => typeof value === 'boolean';

/**
 * The field reader of one record. Its methods live on the prototype: a stored document has
 * thousands of records, and a reader with closures of its own for each was most of a load's time.
 */
class RecordFields implements Fields {
  constructor(
    private readonly record: Record<string, unknown>,
    private readonly note: ReadNote,
  ) {}

  raw(key: string): unknown {
    return Object.hasOwn(this.record, key) ? this.record[key] : undefined;
  }

  has(key: string): boolean {
    return Object.hasOwn(this.record, key) && this.record[key] !== undefined;
  }

  private mend<T>(empty: T): T {
    this.note.damaged = true;
    return empty;
  }

  private optional<T>(key: string, ok: (value: unknown) => value is T): T | undefined {
    if (!this.has(key)) return undefined;
    const value = this.record[key];
    return ok(value) ? value : this.mend(undefined);
  }

  private optionalNumber(key: string, range: NumberRange): number | undefined {
    if (!this.has(key)) return undefined;
    const value = this.record[key];
    return inRange(value, range) ? value : this.mend(undefined);
  }

  private optionalWord<T extends string>(key: string, words: readonly T[]): T | undefined {
    if (!this.has(key)) return undefined;
    const value = this.record[key];
    return words.includes(value as never) ? (value as T) : this.mend(undefined);
  }

  text(key: string, empty = ''): string {
    return this.optional(key, isText) ?? empty;
  }

  optText(key: string): string | undefined {
    return this.optional(key, isText);
  }

  textOrNull(key: string): string | null {
    return this.raw(key) === null ? null : (this.optional(key, isText) ?? null);
  }

  number(key: string, range: NumberRange, empty: number): number {
    return this.optionalNumber(key, range) ?? empty;
  }

  optNumber(key: string, range: NumberRange): number | undefined {
    return this.optionalNumber(key, range);
  }

  optStamp(key: string): number | undefined {
    if (!this.has(key)) return undefined;
    return this.optionalNumber(key, TIME) ?? LATEST_TIME;
  }

  flag(key: string, empty = false): boolean {
    return this.optional(key, isFlag) ?? empty;
  }

  optFlag(key: string): boolean | undefined {
    return this.optional(key, isFlag);
  }

  oneOf<T extends string>(key: string, words: readonly T[], empty: T): T {
    return this.optionalWord(key, words) ?? empty;
  }

  optOneOf<T extends string>(key: string, words: readonly T[]): T | undefined {
    return this.optionalWord(key, words);
  }

  texts(key: string): string[] {
    return this.optList(key, readText) ?? [];
  }

  list<T>(key: string, read: (item: unknown, note: ReadNote) => T | undefined): T[] {
    return this.optList(key, read) ?? [];
  }

  optList<T>(key: string, read: (item: unknown, note: ReadNote) => T | undefined): T[] | undefined {
    if (!this.has(key)) return undefined;
    const value = this.record[key];
    return Array.isArray(value) ? readList(value, read, this.note) : this.mend(undefined);
  }

  textMap(key: string): Record<string, string> {
    return readTextMap(this.raw(key), this.has(key), this.note);
  }
}

/** A text item of a list, or undefined (left out) for anything else. */
export const readText = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);

/** The readable items of a list; every item left out marks the note. */
export function readList<T>(
  items: unknown[],
  read: (item: unknown, note: ReadNote) => T | undefined,
  note: ReadNote,
): T[] {
  const out: T[] = [];
  for (const item of items) {
    const kept = read(item, note);
    if (kept === undefined) note.damaged = true;
    else out.push(kept);
  }
  return out;
}

/** The readable records of an answer that should be a list; anything else reads as an empty list. */
export function readRecords<T>(
  value: unknown,
  read: (item: unknown, note: ReadNote) => T | undefined,
  note = ignoredNote(),
): T[] {
  if (value === undefined) return [];
  if (!Array.isArray(value)) {
    note.damaged = true;
    return [];
  }
  return readList(value, read, note);
}

function readTextMap(value: unknown, present: boolean, note: ReadNote): Record<string, string> {
  const out: Record<string, string> = Object.create(null);
  if (!present) return out;
  if (!isRecord(value)) {
    note.damaged = true;
    return out;
  }
  for (const key of Object.keys(value)) {
    const text = value[key];
    if (typeof text === 'string') out[key] = text;
    else note.damaged = true;
  }
  return out;
}
