import { useMemo, useRef } from 'react';
import type { TableCard, TableState, Zone } from '../types';
import { zoneCards } from '../zones';

/**
 * A player's cards in a zone, as `zoneCards` gives them, kept as the same array while the zone
 * holds the same card records: a change elsewhere on the table then leaves the row's memo intact.
 */
export function useZoneCards(state: TableState, playerId: string, zone: Zone): readonly TableCard[] {
  const last = useRef<readonly TableCard[] | null>(null);
  const { cards } = state;
  return useMemo(() => {
    const next = zoneCards({ cards } as TableState, playerId, zone);
    const prev = last.current;
    if (prev !== null && prev.length === next.length && next.every((card, i) => card === prev[i])) return prev;
    last.current = next;
    return next;
  }, [cards, playerId, zone]);
}
