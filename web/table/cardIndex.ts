import type { CardMap, TableCard } from './types';

// The cards map of a four-seat table holds some 400 keys, which engines keep as a hash table:
// spreading it or walking it through Object.keys costs tens of microseconds. Maps are never
// changed after they are made, so each one gets its insertion-ordered ids and cards worked out
// once, and a map derived by replacing cards shares the ids and patches a copy of the list.

interface CardIndex {
  ids: readonly string[];
  list: readonly TableCard[];
  /** Place of each id in `ids`; made on first need, since most maps only replace cards. */
  places?: Map<string, number>;
}

const indexes = new WeakMap<CardMap, CardIndex>();

function indexOf(cards: CardMap): CardIndex {
  let index = indexes.get(cards);
  if (!index) {
    const ids = Object.keys(cards);
    index = { ids, list: ids.map((id) => cards[id]) };
    indexes.set(cards, index);
  }
  return index;
}

function placesOf(index: CardIndex): Map<string, number> {
  index.places ??= new Map(index.ids.map((id, place) => [id, place]));
  return index.places;
}

/** Every card of the map, in insertion order. */
export function cardList(cards: CardMap): readonly TableCard[] {
  return indexOf(cards).list;
}

function build(ids: readonly string[], list: readonly TableCard[], places?: Map<string, number>): CardMap {
  const cards: CardMap = {};
  for (let i = 0; i < ids.length; i += 1) {
    // Plain assignment would set the prototype for this one name; ids are checked before they
    // are created, but a map read back from storage is not.
    if (ids[i] === '__proto__')
      Object.defineProperty(cards, ids[i], { value: list[i], enumerable: true, writable: true, configurable: true });
    else cards[ids[i]] = list[i];
  }
  indexes.set(cards, { ids, list, places });
  return cards;
}

/**
 * A new map with the given cards: a card whose id is present takes its place, a new id goes to
 * the end. Untouched cards keep their objects.
 */
export function replaceCards(cards: CardMap, changed: readonly TableCard[]): CardMap {
  if (changed.length === 0) return cards;
  const index = indexOf(cards);
  const places = placesOf(index);
  const list = index.list.slice();
  let ids = index.ids;
  let nextPlaces = places;
  for (const card of changed) {
    const place = nextPlaces.get(card.id);
    if (place !== undefined) {
      list[place] = card;
      continue;
    }
    if (ids === index.ids) {
      ids = ids.slice();
      nextPlaces = new Map(places);
    }
    nextPlaces.set(card.id, ids.length);
    (ids as string[]).push(card.id);
    list.push(card);
  }
  return build(ids, list, nextPlaces);
}

/** A new map without the given ids; the others keep their order and objects. */
export function removeCards(cards: CardMap, removed: ReadonlySet<string>): CardMap {
  const index = indexOf(cards);
  const ids: string[] = [];
  const list: TableCard[] = [];
  index.ids.forEach((id, place) => {
    if (removed.has(id)) return;
    ids.push(id);
    list.push(index.list[place]);
  });
  return ids.length === index.ids.length ? cards : build(ids, list);
}
