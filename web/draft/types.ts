/** Records of a cube draft: the full session, its players and matches, a command, one user's view. */

export type DraftPhase = 'waiting' | 'drafting' | 'building' | 'playing' | 'finished';
export type DraftEngine = 'forge' | 'tabletop';

export interface DraftPlayer {
  id: string;
  name: string;
  avatar: string;
  bot: boolean;
  /** Drafted card names in pick order. */
  pool: string[];
  /** The submitted deck. */
  deck: string[];
  ready: boolean;
}

export interface DraftMatch {
  id: string;
  round: number;
  /** The second player is null for a bye. */
  players: [string, string | null];
  votes: Record<string, string>;
  winnerId: string | null;
  seed: number;
  /** Online answers only: the game being played for this match. */
  gameNumber?: number;
}

export interface DraftSession {
  id: string;
  name: string;
  hostId: string;
  size: number;
  engine: DraftEngine;
  seed: number;
  phase: DraftPhase;
  round: number;
  pick: number;
  players: DraftPlayer[];
  stock: string[];
  packs: string[][];
  pending: Record<string, string>;
  matches: DraftMatch[];
  revision: number;
  championId: string | null;
  /** Local play: when the session last changed. */
  lastActivityAt?: number;
}

export type DraftAction =
  | { type: 'join' }
  | { type: 'add-dev' }
  | { type: 'start' }
  | { type: 'pick'; card: string; round: number; pick: number }
  | { type: 'edit-deck' }
  | { type: 'deck'; cards: unknown[] }
  | { type: 'result'; matchId: string; winnerId: string }
  | { type: 'result-dev'; matchId: string; winnerId: string };

/** Who takes a seat: a user as the platform holds it. */
export interface DraftUser {
  id: string;
  name?: string;
  displayName?: string;
  username?: string;
  avatar?: string;
}

export interface DraftOptions {
  name: string;
  size: number;
  engine?: string;
}

export type DraftPlayerSummary = Omit<DraftPlayer, 'pool' | 'deck'> & { poolCount: number };

export interface DraftViewMatch extends DraftMatch {
  /** Tabletop drafts, in the viewer's own matches: each player's submitted deck. */
  decks?: Record<string, string[]>;
}

export interface DraftView {
  id: string;
  name: string;
  hostId: string;
  size: number;
  engine: DraftEngine;
  phase: DraftPhase;
  round: number;
  pick: number;
  players: DraftPlayerSummary[];
  matches: DraftViewMatch[];
  revision: number;
  championId: string | null;
  me: DraftPlayer;
  pack: string[];
  locked: boolean;
  waitingFor: string[];
  lastActivityAt?: number;
}
