import { createContext, useContext } from 'react';
import type { BoardContext } from './choices';
import type { CombatMark } from './combatMarks';
import type { ForgeClient, ForgeClientState } from './forgeClient';
import type { ForgeTableSeat } from './types';

/** What every area of the match view reads: the client, its state and the display callbacks. */
export interface MatchContextValue {
  client: ForgeClient;
  state: ForgeClientState;
  board: BoardContext;
  seats: readonly ForgeTableSeat[];
  localPriority: boolean;
  marks: Map<string, CombatMark[]>;
  arrivalCard: string | null;
  /** Sets the inspected name; pinned inspections also hide the hover preview. */
  inspect(name: string, pinned?: boolean): void;
  showPreview(name: string, element: HTMLElement, inHand: boolean): void;
  hidePreview(): void;
  /** Runs a board action: posts a choice or changes the combat source. */
  run(action: import('./choices').BoardAction): void;
  menuOpener: { current: HTMLElement | null };
}

export const MatchContext = createContext<MatchContextValue | null>(null);

export function useMatch(): MatchContextValue {
  const value = useContext(MatchContext);
  if (!value) throw new Error('The match view is missing its context.');
  return value;
}
