/**
 * Readers of the services' answers that are not one record: lists of records, and the few fields
 * some calls answer. Each gives undefined for an answer that is not what was asked for, so that the
 * operation fails with its sentence instead of showing "none", an empty key or a zero.
 */
import type { UserProfile } from '../records';
import { COUNT, fieldsOf, ignoredNote, isRecord, readList, type ReadNote } from './fields';
import { readUserProfile, withoutUndefined } from './users';

/**
 * The readable records of an answer that should be a list of them, or undefined when it is not
 * that list: not a list at all, or a list none of whose items is such a record. A list with some
 * unreadable items keeps the rest.
 */
export function readAnswerList<T>(
  value: unknown,
  read: (item: unknown, note: ReadNote) => T | undefined,
): T[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const items = readList(value, read, ignoredNote());
  return items.length === 0 && value.length > 0 ? undefined : items;
}

/** The readable users of an answer that should be a list of them; undefined when it is not that list. */
export const readUserProfiles = (value: unknown): UserProfile[] | undefined => readAnswerList(value, readUserProfile);

/** The `user` of an account answer ("/me", the email and two-factor changes). */
export const readAccountAnswer = (value: unknown): UserProfile | undefined =>
  isRecord(value) ? readUserProfile(value.user) : undefined;

/**
 * Whether the services run Forge: only a health answer whose `forge` is exactly true says so; any
 * other answer that could be read says no.
 */
export const readForgeHealth = (value: unknown): boolean => isRecord(value) && value.forge === true;

/** The authenticator key of a two-factor set-up; an empty one could be neither added nor sent back. */
export function readSetupKey(value: unknown): { secret: string } | undefined {
  if (!isRecord(value) || typeof value.secret !== 'string' || value.secret.trim() === '') return undefined;
  return { secret: value.secret };
}

/** What the services answer to a game's result. */
export interface GameResultAnswer {
  /** "confirmed" once the result stands. */
  status?: string;
  /** How many players confirmed the same result; always present until the result stands. */
  confirmations?: number;
}

/**
 * A result answer: a `status` text and a count of `confirmations`, each absent or of its kind. One
 * that is not confirmed must carry its count, which the dialog shows.
 */
export function readGameResult(value: unknown): GameResultAnswer | undefined {
  if (!isRecord(value)) return undefined;
  const note = ignoredNote();
  const f = fieldsOf(value, note);
  const answer = withoutUndefined({ status: f.optText('status'), confirmations: f.optNumber('confirmations', COUNT) });
  if (note.damaged || (answer.status !== 'confirmed' && answer.confirmations === undefined)) return undefined;
  return answer;
}
