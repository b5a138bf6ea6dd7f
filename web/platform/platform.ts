import type { DraftAction, DraftUser, DraftView } from '../draft';
import {
  changeEmailLocal,
  changePasswordLocal,
  mirrorUser,
  profileChange,
  registerLocal,
  rememberSignIn,
  sessionAccount,
  signInLocal,
  storeProfile,
  withoutSecrets,
  type ProfileValues,
} from './accounts';
import * as decks from './decks';
import {
  fetchDraftLocal,
  listDraftSessionsLocal,
  openNewDraftLocal,
  sendDraftActionLocal,
  touchDraftLocal,
} from './draftSessions';
import type { PlatformEnvironment } from './environment';
import { TwoFactorRequiredError } from './errors';
import {
  actingUser,
  createLobbyLocal,
  findLobbyByCodeLocal,
  getLobbyLocal,
  leaveLobbyLocal,
  lobbyActionLocal,
  listPublicLobbiesLocal,
  updateLobby,
} from './localLobbies';
import { loadPlatformData } from './platformData';
import type { Deck, DeckEntry, HistoryEntry, Lobby, LobbySettings, UserProfile } from './records';
import { createServiceRequest, postJson } from './serviceRequest';
import { servicePaths, type DraftListRow, type GameActionPost, type MatchStart, type SignInAnswer } from './servicePaths';
import * as social from './social';
import { REMOTE_TOKEN_KEY, SESSION_KEY } from './storage';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const isUser = (value: unknown): value is UserProfile => isRecord(value) && typeof value.id === 'string';

/**
 * The platform operations for one environment. The mode is read once from the service base: with
 * a base every operation that has an online form calls the services, without one the local store
 * answers. Decks, friends and invites stay local in both modes.
 */
export function createPlatform(env: PlatformEnvironment) {
  const online = env.base !== '';
  const serviceRequest = createServiceRequest(env);
  const api = servicePaths(serviceRequest);

  const signedInFrom = (answer: SignInAnswer): UserProfile => {
    if (!isUser(answer?.user) || typeof answer.token !== 'string' || answer.token === '') throw new Error('Login failed.');
    rememberSignIn(env, answer.user, answer.token);
    return answer.user;
  };
  /** The signed-in account of this device, in both modes. */
  const currentUser = (): UserProfile | null => {
    const account = sessionAccount(env);
    return account ? withoutSecrets(account) : null;
  };
  const mirrored = (answer: unknown) => mirrorUser(env, (isRecord(answer) ? answer.user : undefined) as UserProfile);

  return {
    serviceRequest,
    /** The POST form of the request function: the value is sent as JSON. */
    servicePost: (path: string, value: unknown, signal?: AbortSignal) => postJson(serviceRequest, path, value, signal),
    isOnline: online,

    async registerAccount(email: string, username: string, displayName: string, password: string): Promise<UserProfile> {
      if (!online) return registerLocal(env, email, username, displayName, password);
      return signedInFrom(await api.register({ email, username, displayName, password }));
    },

    async signIn(identity: string, password: string, code = ''): Promise<UserProfile> {
      if (!online) return signInLocal(env, identity, password);
      const answer = await api.login({ identity, password, code });
      if (answer?.twoFactorRequired === true) throw new TwoFactorRequiredError();
      return signedInFrom(answer);
    },

    currentUser,

    async refreshUser(): Promise<UserProfile | null> {
      if (!online) return currentUser();
      const answer = await api.me();
      return isUser(answer?.user) ? mirrorUser(env, answer.user) : null;
    },

    signOut(): void {
      env.storage.removeItem(SESSION_KEY);
      env.storage.removeItem(REMOTE_TOKEN_KEY);
    },

    /** Stores the profile locally; online the services must accept it first. */
    async saveProfile(accountId: string, values: ProfileValues): Promise<UserProfile> {
      if (online) {
        const stored = profileChange(loadPlatformData(env), accountId, values);
        await api.saveProfile({
          displayName: stored.displayName,
          // null, not a missing key, tells the services that the picture was removed.
          avatarImage: stored.avatarImage ?? null,
          accentColor: stored.accentColor,
          bio: stored.bio,
          theme: stored.theme,
        });
      }
      return storeProfile(env, accountId, values);
    },

    async changeEmail(accountId: string, email: string, currentPassword: string): Promise<UserProfile> {
      if (!online) return changeEmailLocal(env, accountId, email, currentPassword);
      return mirrored(await api.changeEmail({ email, password: currentPassword }));
    },

    async changePassword(accountId: string, currentPassword: string, newPassword: string): Promise<{ ok: true }> {
      if (String(newPassword ?? '').length < 8) throw new Error('The new password must contain at least 8 characters.');
      if (!online) return changePasswordLocal(env, accountId, currentPassword, newPassword);
      await api.changePassword({ currentPassword, newPassword });
      return { ok: true };
    },

    async setupTwoFactor(password: string): Promise<{ secret?: string }> {
      if (!online) throw new Error('Two-factor authentication requires Quillmere online services.');
      return api.setupTwoFactor({ password });
    },

    // These two are never offered in local play; there the request itself reports the missing services.
    async enableTwoFactor(password: string, secret: string, code: string): Promise<UserProfile> {
      return mirrored(await api.enableTwoFactor({ password, secret, code }));
    },

    async disableTwoFactor(password: string, code: string): Promise<UserProfile> {
      return mirrored(await api.disableTwoFactor({ password, code }));
    },

    async requestPasswordReset(email: string): Promise<void> {
      await api.requestPasswordReset(email);
    },

    async confirmPasswordReset(email: string, code: string, newPassword: string): Promise<void> {
      await api.confirmPasswordReset(email, code, newPassword);
    },

    async decksOf(userId: string): Promise<Deck[]> {
      return decks.decksOf(env, userId);
    },
    async createDeck(ownerId: string, name: string, commander: string, list: string): Promise<Deck> {
      return decks.createDeck(env, ownerId, name, commander, list);
    },
    async updateDeck(
      deckId: string,
      ownerId: string,
      change: { name: string; commander: string; cards: DeckEntry[] },
    ): Promise<Deck> {
      return decks.updateDeck(env, deckId, ownerId, change);
    },
    async deleteDeck(deckId: string, ownerId: string): Promise<void> {
      decks.deleteDeck(env, deckId, ownerId);
    },

    async listPublicLobbies(): Promise<Lobby[]> {
      return online ? api.listLobbies() : listPublicLobbiesLocal(env);
    },

    async getLobby(lobbyId: string): Promise<Lobby | null> {
      return online ? api.getLobby(lobbyId) : getLobbyLocal(env, lobbyId);
    },

    async findLobbyByCode(code: string): Promise<Lobby> {
      if (!online) return findLobbyByCodeLocal(env, code);
      const lobby = await api.lobbyByCode(code);
      if (!isRecord(lobby) || typeof lobby.id !== 'string') throw new Error('Lobby code not found.');
      return lobby;
    },

    /** Online the services seat the signed-in user; locally the signed-in account hosts. */
    async createLobby(_user: UserProfile, settings: LobbySettings): Promise<Lobby> {
      return online ? api.createLobby(settings) : createLobbyLocal(env, settings);
    },

    async isForgeAvailable(): Promise<boolean> {
      if (!online) return false;
      const health = await api.health();
      return isRecord(health) && health.forge === true;
    },

    async joinLobby(lobbyId: string, _user: UserProfile, password = ''): Promise<Lobby> {
      if (online) return api.lobbyAction(lobbyId, 'join', { password });
      return updateLobby(env, lobbyId, { type: 'join', user: actingUser(env), password });
    },

    async lobbyAction(lobbyId: string, action: string, fields: Record<string, unknown> = {}): Promise<Lobby> {
      return online ? api.lobbyAction(lobbyId, action, fields) : lobbyActionLocal(env, lobbyId, action, fields);
    },

    async leaveLobby(lobbyId: string, _userId: string): Promise<void> {
      if (online) await api.lobbyAction(lobbyId, 'leave');
      else leaveLobbyLocal(env, lobbyId);
    },

    /** Keeps a local lobby alive while its table is played; online tables need no stamp. */
    async touchLobby(lobbyId: string): Promise<void> {
      if (!online) updateLobby(env, lobbyId, { type: 'touch' });
    },

    async listActiveGames(): Promise<Lobby[]> {
      return online ? api.activeGames() : [];
    },

    async postGameAction(gameId: string, body: GameActionPost): Promise<void> {
      await api.postGameAction(gameId, body);
    },

    async fetchGameActions(gameId: string, after: number): Promise<HistoryEntry[]> {
      return api.gameActionsAfter(gameId, after);
    },

    async awardHonor(gameId: string, targetUserId: string): Promise<unknown> {
      return online ? api.awardHonor(gameId, targetUserId) : { honor: 0 };
    },

    async completeGame(gameId: string, winnerUserId: string): Promise<{ status?: string; confirmations?: number } | null> {
      return online ? api.completeGame(gameId, winnerUserId) : null;
    },

    async fetchForgeView(gameId: string): Promise<unknown> {
      return api.forgeView(gameId);
    },

    async postForgeDecision(gameId: string, decision: unknown): Promise<unknown> {
      return api.forgeDecision(gameId, decision);
    },

    async fetchLeaderboard(): Promise<UserProfile[]> {
      return online ? api.leaderboard() : [];
    },

    async fetchPublicUser(username: string): Promise<UserProfile | null> {
      return online ? api.publicUser(username) : null;
    },

    async inviteToLobby(lobbyId: string, fromId: string, toId: string): Promise<void> {
      social.inviteToLobby(env, lobbyId, fromId, toId);
    },
    async pendingInvites(userId: string) {
      return social.pendingInvites(env, userId);
    },
    async friendsOf(userId: string) {
      return social.friendsOf(env, userId);
    },
    async searchPeople(query: string, ownId: string): Promise<UserProfile[]> {
      return social.searchPeople(env, query, ownId);
    },
    async requestFriendship(fromId: string, toId: string): Promise<void> {
      social.requestFriendship(env, fromId, toId);
    },
    async answerFriendship(friendshipId: string, accept: boolean): Promise<void> {
      social.answerFriendship(env, friendshipId, accept);
    },

    async listDraftSessions(user: DraftUser): Promise<DraftListRow[]> {
      return online ? api.listDrafts() : listDraftSessionsLocal(env, user);
    },

    async openNewDraft(user: DraftUser, name: string, size: number): Promise<DraftView> {
      return online ? ((await api.openDraft(name, size)) as DraftView) : openNewDraftLocal(env, user, name, size);
    },

    async fetchDraft(draftId: string, user: DraftUser): Promise<DraftView> {
      return online ? ((await api.fetchDraft(draftId)) as DraftView) : fetchDraftLocal(env, draftId, user);
    },

    async sendDraftAction(draftId: string, user: DraftUser, action: DraftAction): Promise<DraftView> {
      return online
        ? ((await api.draftAction(draftId, action)) as DraftView)
        : sendDraftActionLocal(env, draftId, user, action);
    },

    /** Keeps a local draft alive while its duels are played. */
    async touchDraft(draftId: string): Promise<void> {
      if (!online) touchDraftLocal(env, draftId);
    },

    async startDraftMatch(draftId: string, matchId: string): Promise<MatchStart> {
      if (online) return api.startDraftMatch(draftId, matchId);
      touchDraftLocal(env, draftId);
      return { gameId: matchId, engine: 'tabletop' };
    },
  };
}

export type Platform = ReturnType<typeof createPlatform>;
