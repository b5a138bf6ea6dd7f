import { actionCard, field, ownCard, type Fields } from './fields';
import { appendLog } from './log';
import type { TableState } from './types';
import { withCard } from './update';

/** Attaches a battlefield card to another (or unattaches it with a null target); no cycles. */
export function attachCard(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const targetId = field(fields, 'targetCardId');
  if (!card || card.zone !== 'battlefield') return state;
  if (targetId === null) {
    return appendLog(withCard(state, { ...card, attachedTo: null }), `${card.name} unattached`, card.ownerId);
  }
  const target = ownCard(state.cards, targetId);
  if (!target || target.zone !== 'battlefield' || target.id === card.id) return state;
  // Walk up from the target: meeting the card, or any card twice, would close a loop.
  const passed = new Set<string>();
  for (let link: string | null = target.id; link !== null;) {
    if (link === card.id || passed.has(link)) return state;
    passed.add(link);
    link = Object.hasOwn(state.cards, link) ? state.cards[link].attachedTo : null;
  }
  return appendLog(
    withCard(state, { ...card, attachedTo: target.id }),
    `${card.name} attached to ${target.name}`,
    card.ownerId,
  );
}
