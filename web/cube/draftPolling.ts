import type { DraftView } from '../draft/types';

/** A fetched view replaces the shown one only when it is the same draft and not older. */
export function acceptsPolledView(shown: DraftView | null, answer: DraftView): boolean {
  return shown !== null && answer.id === shown.id && answer.revision >= shown.revision;
}

/** Deck edits ping the draft at most once per 30 seconds per draft. */
export const EDIT_PING_INTERVAL_MS = 30_000;

export interface EditPing {
  draftId: string;
  at: number;
}

/**
 * Whether a deck edit pings the draft. After a clock set back the ping is due at once: waiting for
 * the old time to come round again would let the draft expire.
 */
export function editPingDue(last: EditPing | null, draftId: string, now: number): boolean {
  return last === null || last.draftId !== draftId || now < last.at || now - last.at >= EDIT_PING_INTERVAL_MS;
}

/** The key of the draft a user has open, and of that user's working deck for one draft. */
export const activeDraftKey = (userId: string) => `quillmere.cube.active.${userId}`;
export const workingDeckKey = (userId: string, draftId: string) => `${activeDraftKey(userId)}.deck.${draftId}`;
