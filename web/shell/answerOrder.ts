/**
 * Numbers requests in the order they are sent, so that a slower answer to an older request never
 * replaces what a newer one showed.
 */
export function answerOrder() {
  let issued = 0;
  let applied = 0;
  return {
    /** The number of a request about to be sent. */
    next: () => ++issued,
    /** Whether no request was sent after this one. */
    isLatest: (ticket: number) => ticket === issued,
    /** Whether this answer is newer than the last one applied; if so it becomes the last. */
    apply(ticket: number): boolean {
      if (ticket <= applied) return false;
      applied = ticket;
      return true;
    },
  };
}
