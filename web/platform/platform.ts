import type { DraftAction, DraftUser, DraftView } from '../draft';
import type { ProfileValues } from './accounts';
import type { GameResultAnswer } from './readers';
import type { Deck, DeckEntry, Lobby, LobbySettings, UserProfile } from './records';
import type { ServiceRequest } from './serviceRequest';
import type { DraftListRow, GameActionPost, MatchStart } from './servicePaths';
import type { FriendRequest, PendingInvite } from './social';
import type { DamageKeeping } from './storage';

/**
 * The platform operations the screens use. There are two implementations, chosen once by the
 * service base: online every operation that has an online form calls the services, locally the
 * store on this device answers. Decks, friends and invites stay local in both modes.
 */
export interface Platform {
  /** Notices for the user from the platform itself; a screen listens while it is shown. */
  notices: { listen(listener: (text: string) => void): () => void };
  /**
   * Where the page's own records (the running game) keep a damaged text before it is written
   * over: this platform's storage and backup database; what can be kept nowhere is told on its notices.
   */
  keeping: DamageKeeping;
  serviceRequest: ServiceRequest;
  /** The POST form of the request function: the value is sent as JSON. */
  servicePost: (path: string, value: unknown, signal?: AbortSignal) => Promise<unknown>;
  isOnline: boolean;

  registerAccount(email: string, username: string, displayName: string, password: string): Promise<UserProfile>;
  signIn(identity: string, password: string, code?: string): Promise<UserProfile>;
  /** The signed-in account of this device, in both modes. */
  currentUser(): UserProfile | null;
  refreshUser(): Promise<UserProfile | null>;
  signOut(): void;
  /** Stores the profile locally; online the services must accept it first. */
  saveProfile(accountId: string, values: ProfileValues): Promise<UserProfile>;
  changeEmail(accountId: string, email: string, currentPassword: string): Promise<UserProfile>;
  changePassword(accountId: string, currentPassword: string, newPassword: string): Promise<{ ok: true }>;
  /** Online the services' authenticator key for the user to add; an answer without one fails. */
  setupTwoFactor(password: string): Promise<{ secret: string }>;
  enableTwoFactor(password: string, secret: string, code: string): Promise<UserProfile>;
  disableTwoFactor(password: string, code: string): Promise<UserProfile>;
  requestPasswordReset(email: string): Promise<void>;
  confirmPasswordReset(email: string, code: string, newPassword: string): Promise<void>;

  decksOf(userId: string): Promise<Deck[]>;
  createDeck(ownerId: string, name: string, commander: string, list: string): Promise<Deck>;
  updateDeck(
    deckId: string,
    ownerId: string,
    change: { name: string; commander: string; cards: DeckEntry[] },
  ): Promise<Deck>;
  deleteDeck(deckId: string, ownerId: string): Promise<void>;

  listPublicLobbies(): Promise<Lobby[]>;
  getLobby(lobbyId: string): Promise<Lobby | null>;
  findLobbyByCode(code: string): Promise<Lobby>;
  /** Online the services seat the signed-in user; locally the signed-in account hosts. */
  createLobby(user: UserProfile, settings: LobbySettings): Promise<Lobby>;
  isForgeAvailable(): Promise<boolean>;
  joinLobby(lobbyId: string, user: UserProfile, password?: string): Promise<Lobby>;
  lobbyAction(lobbyId: string, action: string, fields?: Record<string, unknown>): Promise<Lobby>;
  leaveLobby(lobbyId: string, userId: string): Promise<void>;
  /** Keeps a local lobby alive while its table is played; online tables need no stamp. */
  touchLobby(lobbyId: string): Promise<void>;

  listActiveGames(): Promise<Lobby[]>;
  postGameAction(gameId: string, body: GameActionPost): Promise<void>;
  /** The history entries after a sequence, as the services sent them: the table's sync reads them. */
  fetchGameActions(gameId: string, after: number): Promise<unknown>;
  awardHonor(gameId: string, targetUserId: string): Promise<unknown>;
  completeGame(gameId: string, winnerUserId: string): Promise<GameResultAnswer | null>;
  fetchForgeView(gameId: string): Promise<unknown>;
  postForgeDecision(gameId: string, decision: unknown): Promise<unknown>;
  fetchLeaderboard(): Promise<UserProfile[]>;
  fetchPublicUser(username: string): Promise<UserProfile | null>;

  inviteToLobby(lobbyId: string, fromId: string, toId: string): Promise<void>;
  pendingInvites(userId: string): Promise<PendingInvite[]>;
  friendsOf(userId: string): Promise<{ friends: UserProfile[]; requests: FriendRequest[] }>;
  searchPeople(query: string, ownId: string): Promise<UserProfile[]>;
  /** Answers whether a request was added: false when the two are already friends or one asked the other. */
  requestFriendship(fromId: string, toId: string): Promise<boolean>;
  answerFriendship(friendshipId: string, accept: boolean): Promise<void>;

  listDraftSessions(user: DraftUser): Promise<DraftListRow[]>;
  openNewDraft(user: DraftUser, name: string, size: number): Promise<DraftView>;
  fetchDraft(draftId: string, user: DraftUser): Promise<DraftView>;
  sendDraftAction(draftId: string, user: DraftUser, action: DraftAction): Promise<DraftView>;
  /** Keeps a local draft alive while its duels are played. */
  touchDraft(draftId: string): Promise<void>;
  startDraftMatch(draftId: string, matchId: string): Promise<MatchStart>;
}
