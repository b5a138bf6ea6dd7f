// The combat marks of the battlefield cards, from the confirmed combat.
import { seatName } from './seatNames';
import type { ForgeCard, ForgeGameView, ForgeTableSeat } from './types';

export interface CombatMark {
  group: number;
  role: 'attacking' | 'defending' | 'blocking';
  detail: string;
}

/** The combat line of an entry: the attacker's and defender's names and the result. */
export function combatEntries(view: ForgeGameView, seats: readonly ForgeTableSeat[]) {
  const cards = new Map<string, ForgeCard>();
  for (const seat of view.players ?? []) for (const card of seat.battlefield) cards.set(card.id, card);
  return (view.combat ?? []).map((entry, index) => {
    const attacker = cards.get(entry.attacker)?.name ?? 'A creature';
    const defender =
      entry.defenderKind === 'player'
        ? seatName(seats, (view.players ?? []).find((s) => s.forgeId === entry.defender)?.id)
        : (cards.get(entry.defender)?.name ?? 'a permanent');
    const blockers = entry.blockers.map((id) => cards.get(id)?.name ?? id);
    const result =
      blockers.length > 0
        ? `Blocked by ${blockers.join(', ')}`
        : entry.blocked
          ? 'Blocked · no blockers on the field'
          : '';
    return { group: index + 1, entry, attacker, defender, result };
  });
}

/** Every battlefield card's marks, in combat order. */
export function combatMarks(view: ForgeGameView, seats: readonly ForgeTableSeat[]): Map<string, CombatMark[]> {
  const marks = new Map<string, CombatMark[]>();
  const add = (id: string, mark: CombatMark) => marks.set(id, [...(marks.get(id) ?? []), mark]);
  for (const { group, entry, attacker, defender, result } of combatEntries(view, seats)) {
    add(entry.attacker, { group, role: 'attacking', detail: `attacking ${defender}${result ? `, ${result}` : ''}` });
    if (entry.defenderKind === 'card')
      add(entry.defender, { group, role: 'defending', detail: `attacked by ${attacker}` });
    for (const blocker of entry.blockers) add(blocker, { group, role: 'blocking', detail: `blocking ${attacker}` });
  }
  return marks;
}
