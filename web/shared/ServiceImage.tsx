import { useEffect, useState, type ImgHTMLAttributes, type ReactNode } from 'react';

// Addresses that failed to load. Remembered so that a view drawn again (a new mana pool entry, a
// card moved to another zone) shows its fallback at once instead of a broken picture first; the
// window coming back online forgets them, so the next drawing tries again.
const failed = new Set<string>();
const listeners = new Set<() => void>();
if (typeof window !== 'undefined') {
  window.addEventListener('online', () => {
    failed.clear();
    listeners.forEach((listener) => listener());
  });
}

type Props = Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'onError'> & {
  src: string;
  /** What stands in the picture's place once it cannot load; it carries the picture's name itself. */
  fallback: ReactNode;
};

/**
 * A picture from an outside service (the card service's art and symbols, an avatar address), which
 * fails without a network. A failed picture is replaced by `fallback`, never drawn broken.
 */
export function ServiceImage({ src, fallback, ...image }: Props) {
  const [, redraw] = useState(0);
  useEffect(() => {
    const listener = () => redraw((n) => n + 1);
    listeners.add(listener);
    return () => void listeners.delete(listener);
  }, []);
  if (failed.has(src)) return <>{fallback}</>;
  return (
    <img
      {...image}
      src={src}
      onError={() => {
        failed.add(src);
        redraw((n) => n + 1);
      }}
    />
  );
}

/** Forgets every remembered failure; for tests. */
export function forgetFailedImages(): void {
  failed.clear();
}
