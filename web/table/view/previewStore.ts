import { useSyncExternalStore } from 'react';

/** The card under the pointer and the pinned card; the preview shows the first, else the second. */
export interface PreviewTarget {
  hovered: string | null;
  pinned: string | null;
}

/**
 * The preview's own small store. Hovering and pinning change only what the preview shows, so they
 * live outside the table's state: a click that pins a card redraws the preview, not the boards.
 */
export interface PreviewStore {
  get(): PreviewTarget;
  subscribe(listener: () => void): () => void;
  hover(cardId: string | null): void;
  pin(cardId: string | null): void;
  /** Pins the card, or unpins it when it is the pinned one. */
  togglePin(cardId: string): void;
}

export function createPreviewStore(): PreviewStore {
  let target: PreviewTarget = { hovered: null, pinned: null };
  const listeners = new Set<() => void>();
  const set = (next: PreviewTarget) => {
    if (next.hovered === target.hovered && next.pinned === target.pinned) return;
    target = next;
    listeners.forEach((listener) => listener());
  };
  return {
    get: () => target,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    hover: (hovered) => set({ ...target, hovered }),
    pin: (pinned) => set({ ...target, pinned }),
    togglePin: (cardId) => set({ ...target, pinned: target.pinned === cardId ? null : cardId }),
  };
}

export const usePreviewTarget = (store: PreviewStore): PreviewTarget =>
  useSyncExternalStore(store.subscribe, store.get);
