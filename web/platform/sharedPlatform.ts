import { answerForSession, mirrorUser, sessionAccount, withoutSecrets } from './accounts';
import * as decks from './decks';
import type { PlatformEnvironment } from './environment';
import type { NoticeBoard } from './notices';
import type { Platform } from './platform';
import { anyAnswer, readAnswer, UNREADABLE } from './answers';
import { readAccountAnswer } from './readers';
import type { UserProfile } from './records';
import { postJson, type ServiceRequest } from './serviceRequest';
import { clearSession } from './session';
import type { ServicePaths } from './servicePaths';
import * as social from './social';

/** What both implementations of the platform are built on, made once by `createPlatform`. */
export interface PlatformCore {
  env: PlatformEnvironment;
  notices: NoticeBoard;
  serviceRequest: ServiceRequest;
  api: ServicePaths;
}

/** The operations that are the same in both modes. */
export type SharedOperations = Pick<
  Platform,
  | 'notices'
  | 'keeping'
  | 'serviceRequest'
  | 'servicePost'
  | 'currentUser'
  | 'signOut'
  | 'enableTwoFactor'
  | 'disableTwoFactor'
  | 'requestPasswordReset'
  | 'confirmPasswordReset'
  | 'decksOf'
  | 'createDeck'
  | 'updateDeck'
  | 'deleteDeck'
  | 'postGameAction'
  | 'fetchGameActions'
  | 'fetchForgeView'
  | 'postForgeDecision'
  | 'inviteToLobby'
  | 'pendingInvites'
  | 'friendsOf'
  | 'searchPeople'
  | 'requestFriendship'
  | 'answerFriendship'
>;

/** The user of an account answer, kept in the local store. */
export async function mirroredUser(env: PlatformEnvironment, answer: Promise<unknown>): Promise<UserProfile> {
  return mirrorUser(env, await readAnswer(answer, readAccountAnswer, UNREADABLE.account));
}

/** A new password is refused before either mode sees it when it is too short. */
export function checkNewPassword(newPassword: string): void {
  if (String(newPassword ?? '').length < 8) throw new Error('The new password must contain at least 8 characters.');
}

/** The signed-in account of this device. */
export function currentUserOf(env: PlatformEnvironment): UserProfile | null {
  const account = sessionAccount(env);
  return account ? withoutSecrets(account) : null;
}

/**
 * Operations that do not depend on the mode. Decks, friends and invites live in the local store;
 * the game, Forge, two-factor and password-reset calls always go to the services, which report
 * themselves missing in local play, where these are never offered.
 */
export function sharedOperations({ env, notices, serviceRequest, api }: PlatformCore): SharedOperations {
  return {
    notices: { listen: notices.listen },
    keeping: { storage: env.storage, backups: env.backups, reportUnkeptDamage: env.reportUnkeptDamage },
    serviceRequest,
    servicePost: (path: string, value: unknown, signal?: AbortSignal) =>
      postJson(serviceRequest, path, value, { signal }),

    currentUser: () => currentUserOf(env),

    signOut(): void {
      clearSession(env.storage);
    },

    async enableTwoFactor(password, secret, code) {
      return mirroredUser(
        env,
        answerForSession(env, () => api.enableTwoFactor({ password, secret, code })),
      );
    },
    async disableTwoFactor(password, code) {
      return mirroredUser(
        env,
        answerForSession(env, () => api.disableTwoFactor({ password, code })),
      );
    },
    async requestPasswordReset(email) {
      await api.requestPasswordReset(email);
    },
    async confirmPasswordReset(email, code, newPassword) {
      await api.confirmPasswordReset(email, code, newPassword);
    },

    async decksOf(userId) {
      return decks.decksOf(env, userId);
    },
    async createDeck(ownerId, name, commander, list) {
      return decks.createDeck(env, ownerId, name, commander, list);
    },
    async updateDeck(deckId, ownerId, change) {
      return decks.updateDeck(env, deckId, ownerId, change);
    },
    async deleteDeck(deckId, ownerId) {
      decks.deleteDeck(env, deckId, ownerId);
    },

    async postGameAction(gameId, body) {
      await api.postGameAction(gameId, body);
    },
    // Read by the table's and the match's own readers; here only a page in place of JSON is refused.
    async fetchGameActions(gameId, after) {
      return readAnswer(api.gameActionsAfter(gameId, after), anyAnswer, UNREADABLE.history);
    },
    async fetchForgeView(gameId) {
      return readAnswer(api.forgeView(gameId), anyAnswer, UNREADABLE.forge);
    },
    async postForgeDecision(gameId, decision) {
      return readAnswer(api.forgeDecision(gameId, decision), anyAnswer, UNREADABLE.forge);
    },

    async inviteToLobby(lobbyId, fromId, toId) {
      social.inviteToLobby(env, lobbyId, fromId, toId);
    },
    async pendingInvites(userId) {
      return social.pendingInvites(env, userId);
    },
    async friendsOf(userId) {
      return social.friendsOf(env, userId);
    },
    async searchPeople(query, ownId) {
      return social.searchPeople(env, query, ownId);
    },
    async requestFriendship(fromId, toId) {
      return social.requestFriendship(env, fromId, toId);
    },
    async answerFriendship(friendshipId, accept) {
      social.answerFriendship(env, friendshipId, accept);
    },
  };
}
