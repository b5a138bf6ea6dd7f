import { useEffect, useState } from 'react';
import { catalogKey, type CatalogCard } from './catalogCard';
import { ARTWORK_CHANGED_EVENT } from './cardCatalog';
import { lookupCard } from './lookupCard';

interface Shown {
  name: string;
  generation: number;
  card: CatalogCard | null;
}

/**
 * The catalog data a view shows for a card name (a React hook): null at first and while it
 * reloads, then what `lookupCard` answers. It reloads when the name changes or the name's artwork
 * override changes. Only an answer for the name it currently watches is shown, and an answer
 * that arrives after the view is gone is dropped.
 */
export function watchCatalogCard(name: string): CatalogCard | null {
  const key = catalogKey(name);
  const [generation, setGeneration] = useState(0);
  const [shown, setShown] = useState<Shown | null>(null);

  useEffect(() => {
    const changed = (event: Event) => {
      if ((event as CustomEvent<unknown>).detail === key) setGeneration((value) => value + 1);
    };
    globalThis.addEventListener(ARTWORK_CHANGED_EVENT, changed);
    return () => globalThis.removeEventListener(ARTWORK_CHANGED_EVENT, changed);
  }, [key]);

  useEffect(() => {
    if (!name) return;
    let live = true;
    void lookupCard(name).then((card) => {
      if (live) setShown({ name, generation, card });
    });
    return () => {
      live = false;
    };
  }, [name, generation]);

  return shown && shown.name === name && shown.generation === generation ? shown.card : null;
}
