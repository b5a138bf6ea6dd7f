import type { Loaded } from './useLoadEffect';

/**
 * What a screen knows of a list it asked for. Only a known list may be called empty or counted:
 * while asking there is nothing to say yet, and after a failure only the failure is known. A known
 * list whose latest refresh failed carries that failure as `stale`: its items are the last answer,
 * not the present, and the screen says so beside them until a refresh answers.
 */
export type ListState<T> =
  { status: 'asking' } | { status: 'failed'; error: Error } | { status: 'known'; items: T[]; stale?: Error };

export const ASKING: ListState<never> = { status: 'asking' };

export const STALE_LIST_TEXT = 'This list could not be refreshed.';

/** What is said beside a known list whose latest refresh failed; empty while it is current. */
export function staleText(list: ListState<unknown>, unavailable = ''): string {
  if (list.status !== 'known' || !list.stale) return '';
  const detail = list.stale.message || unavailable;
  return detail ? `${STALE_LIST_TEXT} ${detail}` : STALE_LIST_TEXT;
}

/**
 * The list after a refresh failed: still known with its last items, now stale, or failed when
 * nothing was known.
 */
export const afterFailedRefresh = <T>(list: ListState<T>, error: Error): ListState<T> =>
  list.status === 'known' ? { ...list, stale: error } : { status: 'failed', error };

/** A list the screen holds already, known from the start. */
export const knownList = <T>(items: T[]): ListState<T> => ({ status: 'known', items });

/**
 * The list a load stands for: known once an answer is in (and still known, with its last answer
 * and the failure as `stale`, when a later refresh fails), failed while the latest attempt failed
 * and no answer is known yet, else asking.
 */
export function listStateOf<T>(load: Pick<Loaded<T[]>, 'value' | 'error'>): ListState<T> {
  if (Array.isArray(load.value))
    return load.error
      ? { status: 'known', items: load.value, stale: load.error }
      : { status: 'known', items: load.value };
  if (load.error) return { status: 'failed', error: load.error };
  return ASKING;
}

/** The same list with its items changed (cut, filtered), its state kept. */
export function mapList<T, U>(list: ListState<T>, change: (items: T[]) => U[]): ListState<U> {
  return list.status === 'known' ? { ...list, items: change(list.items) } : list;
}

/** The items of a known list; none while asking or after a failure. */
export const knownItems = <T>(list: ListState<T>): T[] => (list.status === 'known' ? list.items : []);

/** How many items a known list holds; undefined while that is not known. */
export const knownCount = (list: ListState<unknown>): number | undefined =>
  list.status === 'known' ? list.items.length : undefined;
