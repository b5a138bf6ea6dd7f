/** The phase codes in turn order with their labels. */
export const PHASES: ReadonlyArray<{ code: string; label: string; combat: boolean }> = [
  { code: 'UNTAP', label: 'Untap', combat: false },
  { code: 'UPKEEP', label: 'Upkeep', combat: false },
  { code: 'DRAW', label: 'Draw', combat: false },
  { code: 'MAIN1', label: 'Main 1', combat: false },
  { code: 'COMBAT_BEGIN', label: 'Begin combat', combat: true },
  { code: 'COMBAT_DECLARE_ATTACKERS', label: 'Declare attackers', combat: true },
  { code: 'COMBAT_DECLARE_BLOCKERS', label: 'Declare blockers', combat: true },
  { code: 'COMBAT_FIRST_STRIKE_DAMAGE', label: 'First-strike damage', combat: true },
  { code: 'COMBAT_DAMAGE', label: 'Combat damage', combat: true },
  { code: 'COMBAT_END', label: 'End combat', combat: true },
  { code: 'MAIN2', label: 'Main 2', combat: false },
  { code: 'END_OF_TURN', label: 'End', combat: false },
  { code: 'CLEANUP', label: 'Cleanup', combat: false },
];

/** A phase's label; a code outside the table in lower case with blanks for underscores. */
export function phaseLabel(code: string): string {
  return PHASES.find((p) => p.code === code)?.label ?? code.toLowerCase().replace(/_/g, ' ');
}
