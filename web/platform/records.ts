/** Records of the platform layer: users as the services send them and the local store's document. */

/** A user's league tier; the services compute it and the page only shows it. */
export interface LeagueRank {
  tier?: string;
  remainingGames?: number;
  nextTier?: string;
  pointsToNext?: number;
}

/** A user as the services send it and as the page holds it; only `id` is always present. */
export interface UserProfile {
  id: string;
  email?: string;
  username?: string;
  displayName?: string;
  avatar?: string;
  avatarImage?: string;
  accentColor?: string;
  bio?: string;
  theme?: 'dark' | 'light' | string;
  presence?: 'online' | 'offline' | 'in-game' | string;
  xp?: number;
  level?: number;
  gamesPlayed?: number;
  gamesWon?: number;
  honor?: number;
  badge?: string;
  twoFactorEnabled?: boolean;
  leaguePoints?: number;
  leagueRank?: LeagueRank;
  leaguePosition?: number;
  verifiedWins?: number;
  verifiedGames?: number;
}

/** A stored account: the profile plus what never leaves the store. */
export interface UserAccount extends UserProfile {
  /** A password record (see localPassword.ts), or "remote" for an account mirrored from the services. */
  passwordHash: string;
  createdAt: number;
}

export interface DeckEntry {
  name: string;
  quantity: number;
  manaCost?: string;
}

export interface Deck {
  id: string;
  ownerId: string;
  name: string;
  format: 'Commander';
  commander: string;
  cards: DeckEntry[];
  updatedAt: number;
}

export type LobbyFormat = 'Commander' | 'Standard' | 'Modern' | 'Legacy' | 'Vintage' | 'Pauper' | 'Custom';

export interface LobbySeat {
  id: string;
  userId: string;
  username?: string;
  displayName?: string;
  avatar?: string;
  avatarImage?: string;
  accentColor?: string;
  xp?: number;
  level?: number;
  gamesPlayed?: number;
  gamesWon?: number;
  honor?: number;
  badge?: string;
  deckId: string | null;
  deckName: string | null;
  commander: string | null;
  cards?: DeckEntry[];
  ready: boolean;
  host: boolean;
  bot: boolean;
  deckIssue?: string;
}

export interface LobbyMessage {
  id: string;
  author: string;
  text: string;
  createdAt: number;
}

/**
 * A lobby's settings: what the create-lobby page sends, what a lobby stores of them, and what a
 * host's settings patch may change. `readLobbySettings` reads them wherever they arrive.
 */
export interface LobbySettings {
  name: string;
  format: LobbyFormat;
  privacy: LobbyPrivacy;
  maxPlayers: number;
  spectatorsAllowed: boolean;
  startingLife: number;
  password: string;
  description: string;
  bracket: number;
  engine?: LobbyEngine;
}

export type LobbyPrivacy = 'private' | 'public';
export type LobbyStatus = 'waiting' | 'in-game';
export type LobbyEngine = 'forge' | 'tabletop';

/** The settings a host may change in a waiting lobby; the engine is fixed at creation. */
export type LobbySettingsPatch = Partial<Omit<LobbySettings, 'engine'>>;

export interface Lobby extends Omit<LobbySettings, 'bracket'> {
  id: string;
  code: string;
  hostId: string;
  /** Screens show 3 when it is missing. */
  bracket?: number;
  tags: string[];
  status: LobbyStatus;
  players: LobbySeat[];
  messages: LobbyMessage[];
  createdAt: number;
  lastActivityAt?: number;
  gameSeed?: number;
  leagueEligible?: boolean;
  interrupted?: boolean;
}

export interface LobbyInvite {
  id: string;
  lobbyId: string;
  fromId: string;
  toId: string;
  createdAt: number;
}

export type FriendshipStatus = 'pending' | 'accepted';

export interface Friendship {
  id: string;
  fromId: string;
  toId: string;
  status: FriendshipStatus;
}

/** The local store's one document. */
export interface PlatformData {
  accounts: UserAccount[];
  directory: UserProfile[];
  friendships: Friendship[];
  decks: Deck[];
  lobbies: Lobby[];
  invites: LobbyInvite[];
}

/** One confirmed action of a game's history, as the services number it. */
export interface HistoryEntry {
  sequence: number;
  clientActionId: string;
  action: unknown;
}
