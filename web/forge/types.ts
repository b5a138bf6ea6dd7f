import type { LeagueRank } from '../platform/records';

/** The statuses a Forge game view can carry. */
export type ForgeStatus = 'available' | 'connecting' | 'starting' | 'playing' | 'finished' | 'error' | 'closed';

export type ForgePromptType =
  'priority' | 'target' | 'effect' | 'attackers' | 'blockers' | 'startChoice' | 'openingHand' | 'bottom' | string;

/** One card as the engine shows it. */
export interface ForgeCard {
  id: string;
  name: string;
  tapped: boolean;
  power: number | string | null;
  toughness: number | string | null;
  counters: Record<string, number>;
  chosenColors: string[];
  protection: string[];
}

export interface ForgeCommander {
  id: string;
  name: string;
  tax: number;
}

export interface ForgeCommanderDamage {
  commanderId: string;
  owner: string;
  name: string;
  damage: number;
}

/**
 * One seat of the match; `forgeId` is how choices and combat name it. A count the service did not
 * send is absent, and the view leaves it out rather than show 0.
 */
export interface ForgeSeat {
  id: string;
  forgeId: string;
  life?: number;
  counters: Record<string, number>;
  mana: Record<string, number>;
  handCount?: number;
  libraryCount?: number;
  graveyard: ForgeCard[];
  exile: ForgeCard[];
  command: ForgeCard[];
  commanders: ForgeCommander[];
  battlefield: ForgeCard[];
  commanderDamage: ForgeCommanderDamage[];
}

export interface ForgeStackEntry {
  id: string;
  source?: string;
  description: string;
}

export interface ForgeCombat {
  attacker: string;
  defender: string;
  defenderKind: 'player' | 'card';
  blockers: string[];
  blocked: boolean;
}

export interface ForgeLeague {
  points?: number;
  winBonus?: number;
  reason?: string;
}

/** What the client reads from the service; only `status` is always present. */
export interface ForgeGameView {
  status: ForgeStatus;
  message?: string;
  winner?: string;
  league?: ForgeLeague;
  leagueProgress?: { rank?: LeagueRank; points?: number };
  prompt?: string;
  type?: ForgePromptType;
  seat?: string;
  pending?: boolean;
  activeSeat?: string;
  turn?: number;
  phase?: string;
  choices?: string[];
  labels?: Record<string, string>;
  instruction?: string;
  selection?: string[];
  amountMax?: number;
  players?: ForgeSeat[];
  hand?: ForgeCard[];
  stack?: ForgeStackEntry[];
  combat?: ForgeCombat[];
  handReveal?: { id: string; owner: string; cards: string[] };
  voteReveal?: { id: string; source: string; ballots: string[] };
}

/** The one request body the client posts. */
export type ForgeDecision = { type: 'start' } | { type: 'decision'; prompt: string; action: string; automatic?: true };

/** The three ways `ForgeTable` is opened. */
export type ForgeMode = 'preview' | 'commander' | 'cube';

/** A seat handed to `ForgeTable` by its caller. */
export interface ForgeTableSeat {
  id: string;
  name: string;
  local?: boolean;
}
