import { removeCards, replaceCards } from './cardIndex';
import { controlAnnotation } from './controlAnnotation';
import { actionPlayer, field, INVALID, optionalText, type Fields } from './fields';
import { appendLog, playerName } from './log';
import { isZone } from './zoneCodes';
import type { TableCard, TableState } from './types';
import { zoneCards, zoneOrderBound } from './zones';

/**
 * Moves a whole zone of a player in its order; on top of a library the former first card becomes
 * the new top. Tokens that leave the battlefield leave the game, with their arrows.
 */
export function moveZoneCards(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const from = field(fields, 'from');
  const target = field(fields, 'zone');
  const placement = optionalText(fields, 'placement');
  if (!player || !isZone(from) || !isZone(target) || placement === INVALID || from === target) return state;
  const moved = zoneCards(state, player.id, from);
  if (moved.length === 0) return state;

  const base =
    target === 'library' && placement === 'top'
      ? zoneOrderBound(state.cards, player.id, 'library', 'min') - moved.length
      : zoneOrderBound(state.cards, player.id, target, 'max') + 1;
  const leaving = new Set<string>();
  const changed = new Map<string, TableCard>();
  moved.forEach((card, k) => {
    if (card.token && target !== 'battlefield') {
      leaving.add(card.id);
      return;
    }
    changed.set(card.id, {
      ...card,
      zone: target,
      order: base + k,
      controllerId: card.ownerId,
      annotation: controlAnnotation(card.annotation, playerName(state, card.ownerId), false),
      tapped: false,
      attachedTo: null,
      battlefieldX: null,
      battlefieldY: null,
      rotation: 0,
      zIndex: 0,
      revealed: target !== 'hand' && target !== 'library',
      transformed: false,
    });
  });

  const cards = removeCards(replaceCards(state.cards, [...changed.values()]), leaving);
  const arrows = state.arrows.filter((arrow) =>
    [arrow.from, arrow.to].every((end) => end.kind !== 'card' || Object.hasOwn(cards, end.id)),
  );
  const next: TableState = {
    ...state,
    cards,
    arrows: arrows.length === state.arrows.length ? state.arrows : arrows,
    selectedCardId: leaving.size > 0 ? null : state.selectedCardId,
  };
  return appendLog(next, `${player.name} moved ${moved.length} cards from ${from} to ${target}`, player.id);
}
