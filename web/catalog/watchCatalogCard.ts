import { useEffect, useRef, useState } from 'react';
import { useLoadEffect } from '../shared/useLoadEffect';
import { catalogKey, type CatalogCard } from './catalogCard';
import { ARTWORK_CHANGED_EVENT } from './cardCatalog';
import { lookupCard } from './lookupCard';

/** The catalog data of a watched name, and whether its look-up is still on its way. */
export interface CatalogLookup {
  /** Null while asked, and when the catalog knows no such card. */
  card: CatalogCard | null;
  /** The look-up of the current name has not answered yet: a missing card is not known to be missing. */
  asking: boolean;
}

/**
 * The catalog data a view shows for a card name (a React hook): null at first and while it
 * reloads, then what `lookupCard` answers. It reloads when the name changes or the name's artwork
 * override changes. Only an answer for the name it currently watches is shown, and an answer
 * that arrives after the view is gone is dropped.
 */
export function useCatalogCard(name: string): CatalogCard | null {
  return useCatalogLookup(name).card;
}

/** `useCatalogCard` with word of whether the look-up is still asked, for views that say "not known". */
export function useCatalogLookup(name: string): CatalogLookup {
  const key = catalogKey(name);
  const [generation, setGeneration] = useState(0);

  useEffect(() => {
    const changed = (event: Event) => {
      if ((event as CustomEvent<unknown>).detail === key) setGeneration((value) => value + 1);
    };
    globalThis.addEventListener(ARTWORK_CHANGED_EVENT, changed);
    return () => globalThis.removeEventListener(ARTWORK_CHANGED_EVENT, changed);
  }, [key]);

  // The look-up of the name shown before, or of a view that is gone, is waited for no more: one
  // that no other view waits for leaves the card-service queue.
  const asking = useRef<AbortController | null>(null);
  useEffect(() => () => asking.current?.abort(), []);
  const card = useLoadEffect(
    () => {
      asking.current?.abort();
      asking.current = null;
      if (!name) return undefined;
      const ask = new AbortController();
      asking.current = ask;
      return lookupCard(name, ask.signal);
    },
    [name, generation],
    { reset: true, what: `the catalog data of ${name}` },
  );
  return { card: card.value ?? null, asking: name !== '' && card.loading };
}

/** `useCatalogCard` under the name the views import it by. */
export const watchCatalogCard = useCatalogCard;
