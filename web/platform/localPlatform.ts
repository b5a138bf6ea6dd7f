import { changeEmailLocal, changePasswordLocal, registerLocal, signInLocal, storeProfile } from './accounts';
import {
  fetchDraftLocal,
  listDraftSessionsLocal,
  openNewDraftLocal,
  sendDraftActionLocal,
  touchDraftLocal,
} from './draftSessions';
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
import type { Platform } from './platform';
import { checkLobbyActionFields, checkLobbySettings } from './readers';
import { checkNewPassword, currentUserOf, sharedOperations, type PlatformCore } from './sharedPlatform';

/**
 * The platform without online services: the store on this device answers. What only the services
 * can do gives an empty answer, or says that it needs them.
 */
export function localPlatform(core: PlatformCore): Platform {
  const { env } = core;
  return {
    ...sharedOperations(core),
    isOnline: false,

    async registerAccount(email, username, displayName, password) {
      return registerLocal(env, email, username, displayName, password);
    },
    async signIn(identity, password) {
      return signInLocal(env, identity, password);
    },
    async refreshUser() {
      return currentUserOf(env);
    },
    async saveProfile(accountId, values) {
      return storeProfile(env, accountId, values);
    },
    async changeEmail(accountId, email, currentPassword) {
      return changeEmailLocal(env, accountId, email, currentPassword);
    },
    async changePassword(accountId, currentPassword, newPassword) {
      checkNewPassword(newPassword);
      return changePasswordLocal(env, accountId, currentPassword, newPassword);
    },
    async setupTwoFactor() {
      throw new Error('Two-factor authentication requires Quillmere online services.');
    },

    async listPublicLobbies() {
      return listPublicLobbiesLocal(env);
    },
    async getLobby(lobbyId) {
      return getLobbyLocal(env, lobbyId);
    },
    async findLobbyByCode(code) {
      return findLobbyByCodeLocal(env, code);
    },
    async createLobby(_user, settings) {
      return createLobbyLocal(env, checkLobbySettings(settings));
    },
    async isForgeAvailable() {
      return false;
    },
    async joinLobby(lobbyId, _user, password = '') {
      checkLobbyActionFields('join', { password });
      return updateLobby(env, lobbyId, { type: 'join', user: actingUser(env), password });
    },
    async lobbyAction(lobbyId, action, fields = {}) {
      return lobbyActionLocal(env, lobbyId, action, checkLobbyActionFields(action, fields));
    },
    async leaveLobby(lobbyId) {
      leaveLobbyLocal(env, lobbyId);
    },
    async touchLobby(lobbyId) {
      updateLobby(env, lobbyId, { type: 'touch' });
    },

    async listActiveGames() {
      return [];
    },
    async awardHonor() {
      return { honor: 0 };
    },
    async completeGame() {
      return null;
    },
    async fetchLeaderboard() {
      return [];
    },
    async fetchPublicUser() {
      return null;
    },

    async listDraftSessions(user) {
      return listDraftSessionsLocal(env, user);
    },
    async openNewDraft(user, name, size) {
      return openNewDraftLocal(env, user, name, size);
    },
    async fetchDraft(draftId, user) {
      return fetchDraftLocal(env, draftId, user);
    },
    async sendDraftAction(draftId, user, action) {
      return sendDraftActionLocal(env, draftId, user, action);
    },
    async touchDraft(draftId) {
      touchDraftLocal(env, draftId);
    },
    async startDraftMatch(draftId, matchId) {
      touchDraftLocal(env, draftId);
      return { gameId: matchId, engine: 'tabletop' };
    },
  };
}
