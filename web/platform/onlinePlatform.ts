import {
  answerForSession,
  mirrorUser,
  profileChange,
  rememberSignIn,
  storeProfile,
  withUnsavedMirrors,
} from './accounts';
import { readAnswer, UNREADABLE } from './answers';
import type { PlatformEnvironment } from './environment';
import { TwoFactorRequiredError } from './errors';
import type { Platform } from './platform';
import { loadPlatformData } from './platformData';
import {
  checkLobbyActionFields,
  checkLobbySettings,
  isRecord,
  readAccountAnswer,
  readDraftList,
  readDraftView,
  readForgeHealth,
  readGameResult,
  readLobbies,
  readLobby,
  readMatchStart,
  readSetupKey,
  readUserProfile,
  readUserProfiles,
} from './readers';
import type { UserProfile } from './records';
import { checkNewPassword, mirroredUser, sharedOperations, type PlatformCore } from './sharedPlatform';

/** A reader of an answer that is null where the services say there is none. */
const orNone =
  <T>(read: (value: unknown) => T | undefined) =>
  (value: unknown): T | null | undefined =>
    value === null ? null : read(value);

/** The user of a sign-in or registration answer, remembered with its token. */
async function signedInFrom(env: PlatformEnvironment, answer: Promise<unknown>): Promise<UserProfile> {
  const { user, token } = await readAnswer(answer, signInAnswer, UNREADABLE.signIn);
  rememberSignIn(env, user, token);
  return user;
}

/** A sign-in answer with its user and token; one that asks for an authenticator code says so. */
function signInAnswer(value: unknown): { user: UserProfile; token: string } | undefined {
  if (!isRecord(value)) return undefined;
  if (value.twoFactorRequired === true) throw new TwoFactorRequiredError();
  const user = readUserProfile(value.user);
  const token = value.token;
  return user && typeof token === 'string' && token !== '' ? { user, token } : undefined;
}

/**
 * The platform with online services: accounts, lobbies, games and drafts are the services'. Every
 * answer is read before it is used, and the signed-in user is mirrored into the local store.
 */
export function onlinePlatform(core: PlatformCore): Platform {
  const { env, api } = core;
  return {
    ...sharedOperations(core),
    isOnline: true,

    async registerAccount(email, username, displayName, password) {
      return signedInFrom(env, api.register({ email, username, displayName, password }));
    },
    async signIn(identity, password, code = '') {
      return signedInFrom(env, api.login({ identity, password, code }));
    },
    async refreshUser() {
      return mirrorUser(
        env,
        await readAnswer(
          answerForSession(env, () => api.me()),
          readAccountAnswer,
          UNREADABLE.account,
        ),
      );
    },
    async saveProfile(accountId, values) {
      const stored = profileChange(withUnsavedMirrors(env, loadPlatformData(env)), accountId, values);
      await answerForSession(env, () =>
        api.saveProfile({
          displayName: stored.displayName,
          // null, not a missing key, tells the services that the picture was removed.
          avatarImage: stored.avatarImage ?? null,
          accentColor: stored.accentColor,
          bio: stored.bio,
          theme: stored.theme,
        }),
      );
      return storeProfile(env, accountId, values);
    },
    async changeEmail(_accountId, email, currentPassword) {
      return mirroredUser(
        env,
        answerForSession(env, () => api.changeEmail({ email, password: currentPassword })),
      );
    },
    async changePassword(_accountId, currentPassword, newPassword) {
      checkNewPassword(newPassword);
      await answerForSession(env, () => api.changePassword({ currentPassword, newPassword }));
      return { ok: true };
    },
    async setupTwoFactor(password) {
      return readAnswer(api.setupTwoFactor({ password }), readSetupKey, UNREADABLE.setupKey);
    },

    async listPublicLobbies() {
      return readAnswer(api.listLobbies(), readLobbies, UNREADABLE.publicLobbies);
    },
    async getLobby(lobbyId) {
      return readAnswer(api.getLobby(lobbyId), orNone(readLobby), UNREADABLE.lobby);
    },
    async findLobbyByCode(code) {
      const lobby = await readAnswer(api.lobbyByCode(code), orNone(readLobby), UNREADABLE.lobby);
      if (!lobby) throw new Error('Lobby code not found.');
      return lobby;
    },
    async createLobby(_user, settings) {
      return readAnswer(api.createLobby(checkLobbySettings(settings)), readLobby, UNREADABLE.lobby);
    },
    async isForgeAvailable() {
      return readAnswer(api.health(), readForgeHealth, UNREADABLE.forgeStatus);
    },
    async joinLobby(lobbyId, _user, password = '') {
      checkLobbyActionFields('join', { password });
      return readAnswer(api.lobbyAction(lobbyId, 'join', { password }), readLobby, UNREADABLE.lobby);
    },
    async lobbyAction(lobbyId, action, fields = {}) {
      const checked = checkLobbyActionFields(action, fields);
      return readAnswer(api.lobbyAction(lobbyId, action, checked), readLobby, UNREADABLE.lobby);
    },
    async leaveLobby(lobbyId) {
      await api.leaveLobby(lobbyId);
    },
    async touchLobby() {},

    async listActiveGames() {
      return readAnswer(api.activeGames(), readLobbies, UNREADABLE.forgeTables);
    },
    async awardHonor(gameId, targetUserId) {
      return api.awardHonor(gameId, targetUserId);
    },
    async completeGame(gameId, winnerUserId) {
      return readAnswer(api.completeGame(gameId, winnerUserId), readGameResult, UNREADABLE.result);
    },
    async fetchLeaderboard() {
      return readAnswer(api.leaderboard(), readUserProfiles, UNREADABLE.standings);
    },
    async fetchPublicUser(username) {
      return readAnswer(api.publicUser(username), orNone(readUserProfile), UNREADABLE.player);
    },

    async listDraftSessions() {
      return readAnswer(api.listDrafts(), readDraftList, UNREADABLE.drafts);
    },
    async openNewDraft(_user, name, size) {
      return readAnswer(api.openDraft(name, size), readDraftView, UNREADABLE.draft);
    },
    async fetchDraft(draftId) {
      return readAnswer(api.fetchDraft(draftId), readDraftView, UNREADABLE.draft);
    },
    async sendDraftAction(draftId, _user, action) {
      return readAnswer(api.draftAction(draftId, action), readDraftView, UNREADABLE.draft);
    },
    async touchDraft() {},
    async startDraftMatch(draftId, matchId) {
      return readAnswer(api.startDraftMatch(draftId, matchId), readMatchStart, UNREADABLE.match);
    },
  };
}
