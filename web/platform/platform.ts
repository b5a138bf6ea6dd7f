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
import { noticeBoard } from './notices';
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
import {
  checkLobbyActionFields,
  COUNT,
  fieldsOf,
  ignoredNote,
  withoutUndefined,
  checkLobbySettings,
  isRecord,
  readDraftListRow,
  readDraftView,
  readLobbies,
  readLobby,
  readMatchStart,
  readUserProfile,
  readUserProfiles,
} from './readers';
import type { Deck, DeckEntry, HistoryEntry, Lobby, LobbySettings, UserProfile } from './records';
import { createServiceRequest, postJson } from './serviceRequest';
import { servicePaths, type DraftListRow, type GameActionPost, type MatchStart, type SignInAnswer } from './servicePaths';
import * as social from './social';
import { REMOTE_TOKEN_KEY, SESSION_KEY, UNKEPT_DAMAGE_TEXT } from './storage';

/** The lobby of an answer; one that cannot be read is no lobby. */
function answeredLobby(answer: unknown): Lobby {
  const lobby = readLobby(answer);
  if (!lobby) throw new Error('The lobby answer could not be read.');
  return lobby;
}

/** The draft of an answer; one that cannot be read is no draft. */
function answeredDraft(answer: unknown): DraftView {
  const view = readDraftView(answer);
  if (!view) throw new Error('The draft answer could not be read.');
  return view;
}

/**
 * The platform operations for one environment. The mode is read once from the service base: with
 * a base every operation that has an online form calls the services, without one the local store
 * answers. Decks, friends and invites stay local in both modes.
 */
export function createPlatform(given: PlatformEnvironment) {
  // Damaged data that could be kept nowhere is told to the user once, by whichever screen listens.
  const notices = noticeBoard();
  const env: PlatformEnvironment = {
    ...given,
    reportUnkeptDamage: () => {
      given.reportUnkeptDamage?.();
      notices.post(UNKEPT_DAMAGE_TEXT);
    },
  };
  const online = env.base !== '';
  const serviceRequest = createServiceRequest(env);
  const api = servicePaths(serviceRequest);

  const signedInFrom = (answer: SignInAnswer): UserProfile => {
    const user = readUserProfile(answer?.user);
    if (!user || typeof answer.token !== 'string' || answer.token === '') throw new Error('Login failed.');
    rememberSignIn(env, user, answer.token);
    return user;
  };
  /** The signed-in account of this device, in both modes. */
  const currentUser = (): UserProfile | null => {
    const account = sessionAccount(env);
    return account ? withoutSecrets(account) : null;
  };
  const mirrored = (answer: unknown): UserProfile => {
    const user = readUserProfile(isRecord(answer) ? answer.user : undefined);
    if (!user) throw new Error('The account answer could not be read.');
    return mirrorUser(env, user);
  };

  return {
    /** Notices for the user from the platform itself; a screen listens while it is shown. */
    notices: { listen: notices.listen },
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
      const user = readUserProfile(answer?.user);
      return user ? mirrorUser(env, user) : null;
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
      const answer = await api.setupTwoFactor({ password });
      const secret = isRecord(answer) ? answer.secret : undefined;
      return typeof secret === 'string' ? { secret } : {};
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
      return online ? readLobbies(await api.listLobbies()) : listPublicLobbiesLocal(env);
    },

    async getLobby(lobbyId: string): Promise<Lobby | null> {
      if (!online) return getLobbyLocal(env, lobbyId);
      const answer = await api.getLobby(lobbyId);
      return answer === null ? null : answeredLobby(answer);
    },

    async findLobbyByCode(code: string): Promise<Lobby> {
      if (!online) return findLobbyByCodeLocal(env, code);
      const lobby = readLobby(await api.lobbyByCode(code));
      if (!lobby) throw new Error('Lobby code not found.');
      return lobby;
    },

    /** Online the services seat the signed-in user; locally the signed-in account hosts. */
    async createLobby(_user: UserProfile, settings: LobbySettings): Promise<Lobby> {
      const checked = checkLobbySettings(settings);
      return online ? answeredLobby(await api.createLobby(checked)) : createLobbyLocal(env, checked);
    },

    async isForgeAvailable(): Promise<boolean> {
      if (!online) return false;
      const health = await api.health();
      return isRecord(health) && health.forge === true;
    },

    async joinLobby(lobbyId: string, _user: UserProfile, password = ''): Promise<Lobby> {
      checkLobbyActionFields('join', { password });
      if (online) return answeredLobby(await api.lobbyAction(lobbyId, 'join', { password }));
      return updateLobby(env, lobbyId, { type: 'join', user: actingUser(env), password });
    },

    async lobbyAction(lobbyId: string, action: string, fields: Record<string, unknown> = {}): Promise<Lobby> {
      const checked = checkLobbyActionFields(action, fields);
      return online ? answeredLobby(await api.lobbyAction(lobbyId, action, checked)) : lobbyActionLocal(env, lobbyId, action, checked);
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
      return online ? readLobbies(await api.activeGames()) : [];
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
      if (!online) return null;
      const answer = await api.completeGame(gameId, winnerUserId);
      if (!isRecord(answer)) return {};
      const f = fieldsOf(answer, ignoredNote());
      return withoutUndefined({ status: f.optText('status'), confirmations: f.optNumber('confirmations', COUNT) });
    },

    async fetchForgeView(gameId: string): Promise<unknown> {
      return api.forgeView(gameId);
    },

    async postForgeDecision(gameId: string, decision: unknown): Promise<unknown> {
      return api.forgeDecision(gameId, decision);
    },

    async fetchLeaderboard(): Promise<UserProfile[]> {
      return online ? readUserProfiles(await api.leaderboard()) : [];
    },

    async fetchPublicUser(username: string): Promise<UserProfile | null> {
      return online ? (readUserProfile(await api.publicUser(username)) ?? null) : null;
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
      if (!online) return listDraftSessionsLocal(env, user);
      const rows = await api.listDrafts();
      return Array.isArray(rows) ? rows.flatMap((row) => readDraftListRow(row) ?? []) : [];
    },

    async openNewDraft(user: DraftUser, name: string, size: number): Promise<DraftView> {
      return online ? answeredDraft(await api.openDraft(name, size)) : openNewDraftLocal(env, user, name, size);
    },

    async fetchDraft(draftId: string, user: DraftUser): Promise<DraftView> {
      return online ? answeredDraft(await api.fetchDraft(draftId)) : fetchDraftLocal(env, draftId, user);
    },

    async sendDraftAction(draftId: string, user: DraftUser, action: DraftAction): Promise<DraftView> {
      return online
        ? answeredDraft(await api.draftAction(draftId, action))
        : sendDraftActionLocal(env, draftId, user, action);
    },

    /** Keeps a local draft alive while its duels are played. */
    async touchDraft(draftId: string): Promise<void> {
      if (!online) touchDraftLocal(env, draftId);
    },

    async startDraftMatch(draftId: string, matchId: string): Promise<MatchStart> {
      if (online) {
        const start = readMatchStart(await api.startDraftMatch(draftId, matchId));
        if (!start) throw new Error('The match answer could not be read.');
        return start;
      }
      touchDraftLocal(env, draftId);
      return { gameId: matchId, engine: 'tabletop' };
    },
  };
}

export type Platform = ReturnType<typeof createPlatform>;
