/**
 * Notices the platform has for the user, such as damaged data that could not be backed up. A notice
 * is given once: it waits until a screen listens, then goes to that screen and is gone.
 */
export interface NoticeBoard {
  post(text: string): void;
  /** Hands waiting notices to the listener at once and later ones as they come; returns the way to stop. */
  listen(listener: (text: string) => void): () => void;
}

export function noticeBoard(): NoticeBoard {
  const waiting: string[] = [];
  const posted = new Set<string>();
  const listeners = new Set<(text: string) => void>();
  return {
    post(text) {
      if (posted.has(text)) return;
      posted.add(text);
      if (listeners.size === 0) waiting.push(text);
      else listeners.forEach((listener) => listener(text));
    },
    listen(listener) {
      listeners.add(listener);
      for (const text of waiting.splice(0)) listener(text);
      return () => void listeners.delete(listener);
    },
  };
}
