import { PHASES, ZONES, type Phase, type Zone } from './types';

/** One of the seven zone codes. */
export function isZone(value: unknown): value is Zone {
  return typeof value === 'string' && (ZONES as readonly string[]).includes(value);
}

/** The phase after `phase`; undefined after the last one, "untap" after a code outside the list. */
export function phaseAfter(phase: string): Phase | undefined {
  const index = (PHASES as readonly string[]).indexOf(phase);
  if (index < 0) return 'untap';
  return PHASES[index + 1];
}
