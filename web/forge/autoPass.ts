// The auto-pass rules: which modes may be armed, when an arming stops, and when a pass is due.
import { isLocalDecision, isLocalPriority } from './choices';
import type { ForgeGameView } from './types';

export type AutoPassMode = 'end' | 'mine' | 'action';

export const AUTO_PASS_MODES: ReadonlyArray<{ mode: AutoPassMode; label: string; detail: string }> = [
  {
    mode: 'end',
    label: 'Until end step',
    detail: 'Pass priority, even with spells on the stack, until this turn’s end step.',
  },
  {
    mode: 'mine',
    label: 'Before my turn',
    detail: 'Pass priority, even with spells on the stack, until your next turn.',
  },
  {
    mode: 'action',
    label: 'Action / End step',
    detail: 'Pass while the stack is empty. Stop on a spell, an ability or the end step.',
  },
];

export interface AutoPassArming {
  tableKey: string;
  mode: AutoPassMode;
  turn: number;
}

export interface AutoPassState {
  view: ForgeGameView | null;
  localId: string;
  tableKey: string;
  busy: boolean;
  concessionOpen: boolean;
  cardMenuOpen: boolean;
  hold: boolean;
  arming: AutoPassArming | null;
  lastAutoPass: { tableKey: string; prompt: string } | null;
}

const endPhase = (view: ForgeGameView) => view.phase === 'END_OF_TURN' || view.phase === 'CLEANUP';
const otherDecision = (view: ForgeGameView, localId: string) =>
  isLocalDecision(view, localId) && view.type !== 'priority';

/** Whether the auto-pass box and the hold toggle are shown. */
export function autoPassShown(view: ForgeGameView | null, localId: string): boolean {
  return (
    !!view &&
    view.status === 'playing' &&
    !['startChoice', 'openingHand', 'bottom'].includes(view.type ?? '') &&
    !!view.activeSeat &&
    localId !== ''
  );
}

/** Whether a mode's button is disabled; the armed mode's button stays usable to disarm. */
export function modeDisabled(state: AutoPassState, mode: AutoPassMode): boolean {
  const armed = state.arming?.tableKey === state.tableKey ? state.arming.mode : null;
  if (armed === mode) return false;
  const view = state.view;
  if (!view || state.hold || state.concessionOpen || otherDecision(view, state.localId)) return true;
  if (mode === 'mine' && view.activeSeat === state.localId) return true;
  if (mode !== 'mine' && endPhase(view)) return true;
  if (mode === 'action' && (view.stack ?? []).length > 0) return true;
  return false;
}

/** Whether an arming must be cleared in this state. */
export function shouldStop(arming: AutoPassArming, view: ForgeGameView | null, localId: string): boolean {
  if (!view || view.status !== 'playing') return true;
  if (otherDecision(view, localId)) return true;
  if (arming.mode === 'mine') return view.activeSeat === localId;
  if (view.turn !== arming.turn || endPhase(view)) return true;
  return arming.mode === 'action' && (view.stack ?? []).length > 0;
}

/** A pass may be posted now: local priority with "pass" offered, nothing busy and no panel open. */
export function passPossible(
  state: Pick<AutoPassState, 'view' | 'localId' | 'busy' | 'concessionOpen' | 'cardMenuOpen'>,
): boolean {
  const view = state.view;
  return (
    !!view &&
    isLocalPriority(view, state.localId) &&
    (view.choices ?? []).includes('pass') &&
    !state.busy &&
    !state.concessionOpen &&
    !state.cardMenuOpen
  );
}

/** The prompt an automatic pass is due for, or null: armed and not stopped, hold off, a pass possible, and not yet passed. */
export function autoPassDue(state: AutoPassState): string | null {
  const arming = state.arming;
  if (!arming || arming.tableKey !== state.tableKey || state.hold || !state.view) return null;
  if (shouldStop(arming, state.view, state.localId) || !passPossible(state)) return null;
  const prompt = state.view.prompt ?? '';
  const last = state.lastAutoPass;
  if (last && last.tableKey === state.tableKey && last.prompt === prompt) return null;
  return prompt;
}

/** The delay between a prompt arriving and its automatic pass. */
export const AUTO_PASS_DELAY_MS = 120;
