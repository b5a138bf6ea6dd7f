// The tabletop's records. Field order matters: the records are written as JSON and compared
// between clients, so the code that builds them lists fields in the order declared here.

export const PHASES = [
  'untap',
  'upkeep',
  'draw',
  'main-1',
  'begin-combat',
  'attackers',
  'blockers',
  'combat-damage',
  'end-combat',
  'main-2',
  'end',
] as const;
export type Phase = (typeof PHASES)[number];

export const ZONES = ['library', 'hand', 'battlefield', 'graveyard', 'exile', 'commander', 'stack'] as const;
export type Zone = (typeof ZONES)[number];

export const MANA_COLORS = ['W', 'U', 'B', 'R', 'G', 'C'] as const;
export type ManaColor = (typeof MANA_COLORS)[number];
export type ManaPool = Record<ManaColor, number>;

export interface TablePlayer {
  id: string;
  name: string;
  avatar: string;
  avatarImage?: string;
  accentColor?: string;
  commanderCardId: string;
  life: number;
  poison: number;
  commanderTax: number;
  manaColors: ManaColor[];
  manaPool: ManaPool;
  commanderDamage: Record<string, number>;
  local: boolean;
}

export interface TableCard {
  id: string;
  ownerId: string;
  controllerId: string;
  name: string;
  manaCost: string;
  zone: Zone;
  order: number;
  tapped: boolean;
  faceDown: boolean;
  counters: number;
  namedCounters: Record<string, number>;
  power: number | null;
  toughness: number | null;
  powerModifier: number;
  toughnessModifier: number;
  token: boolean;
  revealed: boolean;
  annotation: string;
  attachedTo: string | null;
  battlefieldX: number | null;
  battlefieldY: number | null;
  rotation: number;
  zIndex: number;
  transformed: boolean;
  palette: [string, string];
  artworkUrl?: string | null;
  backArtworkUrl?: string | null;
}

export type StackItemKind = 'spell' | 'trigger';

export interface StackItem {
  id: number;
  sourceId: string;
  cardName: string;
  controllerId: string;
  kind: StackItemKind;
  automatic: boolean;
  label: string;
}

export interface LogEntry {
  id: number;
  message: string;
  playerId: string | null;
}

export interface ArrowEnd {
  kind: 'card' | 'player';
  id: string;
}

export interface TableArrow {
  id: string;
  from: ArrowEnd;
  to: ArrowEnd;
}

export type CardMap = Record<string, TableCard>;

export interface TableState {
  localPlayerId: string;
  playerOrder: string[];
  activePlayerId: string;
  turn: number;
  /** A listed phase code; SET_PHASE stores any code it is given, and NEXT_PHASE recovers from it. */
  phase: Phase | (string & {});
  players: Record<string, TablePlayer>;
  cards: CardMap;
  arrows: TableArrow[];
  selectedCardId: string | null;
  resolutionStack: StackItem[];
  priorityPlayerId: string | null;
  priorityPasses: number;
  nextResolutionId: number;
  assistanceEnabled: boolean;
  log: LogEntry[];
  nextLogId: number;
}

export interface TableDeckEntry {
  name: string;
  quantity: number;
  manaCost?: string;
}

export interface TablePlayerSetup {
  id: string;
  name: string;
  avatar: string;
  avatarImage?: string;
  accentColor?: string;
  commander: string;
  commanderManaCost?: string;
  manaColors?: ManaColor[];
  cards: TableDeckEntry[];
  local: boolean;
}
