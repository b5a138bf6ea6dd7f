import type { TableCard, Zone } from '../types';
import { hiddenFrom } from './cardFace';

/** The top card of a pile given by ascending order: the lowest of a library, the highest elsewhere. */
export function pileTop(cards: readonly TableCard[], zone: Zone): TableCard | undefined {
  return zone === 'library' ? cards[0] : cards.at(-1);
}

export type PileFace = { kind: 'card'; card: TableCard } | { kind: 'back' } | { kind: 'icon' };

/**
 * What a pile shows: its top card when visible (any zone but the library, or a revealed library
 * top), the card back for a hidden or empty library and for another player's face-down card, else the zone's icon.
 */
export function pileFace(cards: readonly TableCard[], zone: Zone, localPlayerId: string): PileFace {
  const top = pileTop(cards, zone);
  if (!top) return zone === 'library' ? { kind: 'back' } : { kind: 'icon' };
  if (zone === 'library' && !top.revealed) return { kind: 'back' };
  if (hiddenFrom(top, localPlayerId)) return { kind: 'back' };
  return { kind: 'card', card: top };
}

export const ZONE_NAMES: Record<Zone, string> = {
  library: 'Library',
  hand: 'Hand',
  battlefield: 'Battlefield',
  graveyard: 'Graveyard',
  exile: 'Exile',
  commander: 'Command zone',
  stack: 'Stack',
};

export interface HandBoxInfo {
  count: number;
  revealed: TableCard[];
  title: string;
}

/** An opponent's hand box: the count, the revealed cards and the tooltip listing them. */
export function handBox(hand: readonly TableCard[], localPlayerId: string): HandBoxInfo {
  const revealed = hand.filter((card) => card.revealed && !hiddenFrom(card, localPlayerId));
  const title =
    revealed.length === 0
      ? `${hand.length} cards in hand`
      : `${hand.length} cards · revealed: ${revealed.map((card) => card.name).join(', ')}`;
  return { count: hand.length, revealed, title };
}
