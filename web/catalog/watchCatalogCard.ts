import { useEffect, useState } from 'react';
import { useLoadEffect } from '../shared/useLoadEffect';
import { catalogKey, type CatalogCard } from './catalogCard';
import { ARTWORK_CHANGED_EVENT } from './cardCatalog';
import { lookupCard } from './lookupCard';

/**
 * The catalog data a view shows for a card name (a React hook): null at first and while it
 * reloads, then what `lookupCard` answers. It reloads when the name changes or the name's artwork
 * override changes. Only an answer for the name it currently watches is shown, and an answer
 * that arrives after the view is gone is dropped.
 */
export function useCatalogCard(name: string): CatalogCard | null {
  const key = catalogKey(name);
  const [generation, setGeneration] = useState(0);

  useEffect(() => {
    const changed = (event: Event) => {
      if ((event as CustomEvent<unknown>).detail === key) setGeneration((value) => value + 1);
    };
    globalThis.addEventListener(ARTWORK_CHANGED_EVENT, changed);
    return () => globalThis.removeEventListener(ARTWORK_CHANGED_EVENT, changed);
  }, [key]);

  const card = useLoadEffect(() => (name ? lookupCard(name) : undefined), [name, generation], {
    reset: true,
    what: `the catalog data of ${name}`,
  });
  return card.value ?? null;
}

/** `useCatalogCard` under the name the views import it by. */
export const watchCatalogCard = useCatalogCard;
