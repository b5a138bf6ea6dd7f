/** One record of the card catalog, and the value every lookup returns. Field order is fixed. */
export interface CatalogCard {
  name: string;
  nameLower: string;
  manaCost: string;
  colorIdentity: string[];
  typeLine: string;
  oracleText: string;
  power: string | null;
  toughness: string | null;
  imageUrl: string | null;
  otherFaceName?: string;
  otherFaceImageUrl: string | null;
  printingId: string;
  setCode: string;
  setName: string;
  collectorNumber: string;
  releasedAt: string;
  artist: string;
}

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (source: Json | undefined, key: string): string | undefined => {
  const value = source?.[key];
  return typeof value === 'string' ? value : undefined;
};
const image = (source: Json | undefined, size: 'large' | 'normal'): string | undefined => {
  const uris = source?.image_uris;
  return isObject(uris) ? text(uris, size) : undefined;
};

/** The card-service records name their lookup keys in the page's locale lower case. */
export const catalogKey = (name: string) => name.toLocaleLowerCase();

function faces(card: Json): Json[] {
  const list = card.card_faces;
  return Array.isArray(list) ? list.filter(isObject) : [];
}

/**
 * Builds a catalog record from one card object of the card service and the name it is looked up
 * under (the card's own name by default). Mana cost and rules text prefer the card, type line and
 * power/toughness prefer the chosen face; the image prefers large, and at each size the card.
 */
export function toCatalogCard(card: Json, lookupName: string = text(card, 'name') ?? ''): CatalogCard {
  const key = catalogKey(lookupName);
  const cardFaces = faces(card);
  const chosen = cardFaces.find((face) => catalogKey(text(face, 'name') ?? '') === key) ?? cardFaces[0];
  const other = cardFaces.find((face) => face !== chosen);
  const otherName = text(other, 'name');
  const power = text(chosen, 'power') ?? text(card, 'power');
  const toughness = text(chosen, 'toughness') ?? text(card, 'toughness');
  const identity = card.color_identity;
  const record: CatalogCard = {
    name: text(chosen, 'name') ?? text(card, 'name') ?? '',
    nameLower: key,
    manaCost: text(card, 'mana_cost') ?? text(chosen, 'mana_cost') ?? '',
    colorIdentity: Array.isArray(identity) ? identity.filter((c): c is string => typeof c === 'string') : [],
    typeLine: text(chosen, 'type_line') ?? text(card, 'type_line') ?? '',
    oracleText: text(card, 'oracle_text') ?? text(chosen, 'oracle_text') ?? '',
    power: power ?? null,
    toughness: toughness ?? null,
    imageUrl:
      image(card, 'large') ?? image(chosen, 'large') ?? image(card, 'normal') ?? image(chosen, 'normal') ?? null,
    otherFaceName: otherName,
    otherFaceImageUrl: image(other, 'large') ?? image(other, 'normal') ?? null,
    printingId: text(card, 'id') ?? '',
    setCode: (text(card, 'set') ?? '').toUpperCase(),
    setName: text(card, 'set_name') ?? '',
    collectorNumber: text(card, 'collector_number') ?? '',
    releasedAt: text(card, 'released_at') ?? '',
    artist: text(card, 'artist') ?? '',
  };
  if (otherName === undefined) delete record.otherFaceName;
  return record;
}

/**
 * The records one card of the bulk file gives, in order: the whole card under its own name, then
 * one per named face under the face's name. Anything that is not a card object gives none.
 */
export function catalogRecords(card: unknown): CatalogCard[] {
  if (!isObject(card)) return [];
  const records = [toCatalogCard(card)];
  for (const face of faces(card)) {
    const faceName = text(face, 'name');
    if (faceName) records.push(toCatalogCard(card, faceName));
  }
  return records;
}

const enlarge = (url: string | null) =>
  url === null ? null : url.replace('/small/', '/large/').replace('/normal/', '/large/');

/** Points a record's images at the large size; the same object when nothing changed. */
export function preferLargeImages(card: CatalogCard): CatalogCard {
  const imageUrl = enlarge(card.imageUrl);
  const otherFaceImageUrl = enlarge(card.otherFaceImageUrl);
  if (imageUrl === card.imageUrl && otherFaceImageUrl === card.otherFaceImageUrl) return card;
  return { ...card, imageUrl, otherFaceImageUrl };
}

const nullableText = (value: unknown) => value === null || typeof value === 'string';

/** Guards a record read back from storage before it is handed to a view. */
export function isCatalogCard(value: unknown): value is CatalogCard {
  if (!isObject(value)) return false;
  const texts = [
    'name',
    'nameLower',
    'manaCost',
    'typeLine',
    'oracleText',
    'printingId',
    'setCode',
    'setName',
    'collectorNumber',
    'releasedAt',
    'artist',
  ];
  return (
    texts.every((key) => typeof value[key] === 'string') &&
    Array.isArray(value.colorIdentity) &&
    value.colorIdentity.every((c) => typeof c === 'string') &&
    ['power', 'toughness', 'imageUrl', 'otherFaceImageUrl'].every((key) => nullableText(value[key])) &&
    (value.otherFaceName === undefined || typeof value.otherFaceName === 'string')
  );
}
