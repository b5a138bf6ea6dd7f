import { REMOTE_TOKEN_KEY, SESSION_KEY, type KeyValueStorage } from './storage';

type SessionKey = typeof SESSION_KEY | typeof REMOTE_TOKEN_KEY;

/**
 * The signed-in session (account id, and the services' token online) that storage had no room for,
 * per storage, like the mirrors the document could not take: a sign-in already accepted holds for
 * the page's life, and the next write that succeeds moves it to storage. Never logged or shown.
 */
const heldSessions = new WeakMap<KeyValueStorage, Map<SessionKey, string>>();

/** Counts the sign-ins and sign-outs per storage, so a wait can tell that its session ended, even for one account. */
const sessionGenerations = new WeakMap<KeyValueStorage, number>();
const nextGeneration = (storage: KeyValueStorage) =>
  void sessionGenerations.set(storage, (sessionGenerations.get(storage) ?? 0) + 1);

/** The signed-in session as it stood when a wait began. */
export interface SessionMark {
  id: string | null;
  generation: number;
}

/** Marks the session now, to be compared with `isSameSession` once a wait is over. */
export function sessionMark(storage: KeyValueStorage): SessionMark {
  return { id: sessionItem(storage, SESSION_KEY), generation: sessionGenerations.get(storage) ?? 0 };
}

/**
 * Whether the session marked is still the one signed in: no sign-out or sign-in since on this page,
 * and the stored account id unchanged (another page of the app may have signed out).
 */
export function isSameSession(storage: KeyValueStorage, mark: SessionMark): boolean {
  return (sessionGenerations.get(storage) ?? 0) === mark.generation && sessionItem(storage, SESSION_KEY) === mark.id;
}

/** A session value: the one held in memory first, then the stored one. */
export function sessionItem(storage: KeyValueStorage, key: SessionKey): string | null {
  const held = heldSessions.get(storage);
  return held?.has(key) ? held.get(key)! : storage.getItem(key);
}

/**
 * Stores session values; where storage has no room, they and any held before are kept in memory.
 * The keys written are then removed from storage, so a reload finds no session rather than an
 * older one or half of this one.
 */
export function storeSession(storage: KeyValueStorage, values: Partial<Record<SessionKey, string>>): void {
  if (Object.hasOwn(values, SESSION_KEY)) nextGeneration(storage);
  const all = new Map(heldSessions.get(storage));
  for (const [key, value] of Object.entries(values) as [SessionKey, string][]) all.set(key, value);
  try {
    for (const [key, value] of all) storage.setItem(key, value);
    heldSessions.delete(storage);
  } catch {
    for (const key of all.keys()) {
      try {
        storage.removeItem(key);
      } catch {
        // What stays stored is read after the held value, never in its place.
      }
    }
    heldSessions.set(storage, all);
  }
}

/** After a write that succeeded: a session held in memory gets its chance to be stored. */
export function moveHeldSession(storage: KeyValueStorage): void {
  if (heldSessions.has(storage)) storeSession(storage, {});
}

/** Signs the device out: the stored and the held session both go. */
export function clearSession(storage: KeyValueStorage): void {
  nextGeneration(storage);
  heldSessions.delete(storage);
  storage.removeItem(SESSION_KEY);
  storage.removeItem(REMOTE_TOKEN_KEY);
}
