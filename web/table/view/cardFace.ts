import type { TableCard } from '../types';
import type { CatalogFace } from './catalogFace';
import { safeArtworkUrl } from './urls';

const LAND_NAMES: ReadonlySet<string> = new Set([
  'Forest',
  'Island',
  'Plains',
  'Mountain',
  'Swamp',
  'Wastes',
  'Command Tower',
]);

/** A face-down card of another player: its name is never shown to the local player. */
export const hiddenFrom = (card: TableCard, localPlayerId: string) => card.faceDown && card.ownerId !== localPlayerId;

/** The card's accessible name: its name (or "Face-down card" when hidden), with ", tapped" when tapped. */
export function cardLabel(card: TableCard, localPlayerId: string): string {
  const name = hiddenFrom(card, localPlayerId) ? 'Face-down card' : card.name;
  return card.tapped ? `${name}, tapped` : name;
}

/** The catalog's printed value when it reads as a finite number. */
export function printedNumber(text: string | null | undefined): number | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

/** The type line: the catalog's, else one worked out from what the table knows. */
export function typeLine(card: TableCard, catalog?: CatalogFace): string {
  if (catalog?.typeLine) return catalog.typeLine;
  const power = card.power ?? printedNumber(catalog?.power);
  if (card.token) return power === null ? `Token — ${card.name}` : `Token Creature — ${card.name}`;
  if (power !== null) return 'Creature';
  return LAND_NAMES.has(card.name) ? 'Land' : 'Spell';
}

/**
 * The power and toughness drawn on a card ("3/3"), or null. Only tokens, cards with counters and
 * cards with a modifier show them, and only when both values exist.
 */
export function shownPowerToughness(card: TableCard, catalog?: CatalogFace): string | null {
  const power = card.power ?? printedNumber(catalog?.power);
  const toughness = card.toughness ?? printedNumber(catalog?.toughness);
  if (power === null || toughness === null) return null;
  if (!card.token && card.counters === 0 && card.powerModifier === 0 && card.toughnessModifier === 0) return null;
  return `${power + card.powerModifier + card.counters}/${toughness + card.toughnessModifier + card.counters}`;
}

export interface CardMarks {
  counters: string | null;
  named: string | null;
  annotation: string | null;
  attached: boolean;
}

export function cardMarks(card: TableCard): CardMarks {
  const named = Object.entries(card.namedCounters).map(([name, value]) => `${name} ${value}`);
  return {
    counters: card.counters > 0 ? `+1/+1 ×${card.counters}` : null,
    named: named.length > 0 ? named.join(' · ') : null,
    annotation: card.annotation !== '' ? card.annotation : null,
    attached: card.attachedTo !== null,
  };
}

export interface FaceImage {
  src: string;
  alt: string;
}

/** The picture of a face-up card: the back face's when transformed, else the front's; none without an https address. */
export function faceImage(card: TableCard, catalog?: CatalogFace): FaceImage | undefined {
  if (card.transformed) {
    const src = safeArtworkUrl(card.backArtworkUrl) ?? safeArtworkUrl(catalog?.otherFaceImageUrl);
    if (src) return { src, alt: catalog?.otherFaceName || card.name };
  }
  const src = safeArtworkUrl(card.artworkUrl) ?? safeArtworkUrl(catalog?.imageUrl);
  return src ? { src, alt: card.transformed ? catalog?.otherFaceName || card.name : card.name } : undefined;
}

/** The word in the placeholder's art circle. */
export const placeholderWord = (card: TableCard) =>
  card.token ? 'TOKEN' : card.zone === 'commander' ? 'COMMANDER' : 'MAGIC';
