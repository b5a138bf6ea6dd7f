import type { DraftView } from '../draft';
import {
  answerForSession,
  mirrorUser,
  profileChange,
  rememberSignIn,
  storeProfile,
  withUnsavedMirrors,
} from './accounts';
import type { PlatformEnvironment } from './environment';
import { TwoFactorRequiredError } from './errors';
import type { Platform } from './platform';
import { loadPlatformData } from './platformData';
import {
  checkLobbyActionFields,
  checkLobbySettings,
  COUNT,
  fieldsOf,
  ignoredNote,
  isRecord,
  readDraftListRow,
  readDraftView,
  readLobbies,
  readLobby,
  readMatchStart,
  readUserProfile,
  readUserProfiles,
  withoutUndefined,
} from './readers';
import type { Lobby, UserProfile } from './records';
import type { SignInAnswer } from './servicePaths';
import { checkNewPassword, mirroredUser, sharedOperations, type PlatformCore } from './sharedPlatform';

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

/** The user of a sign-in or registration answer, remembered with its token. */
function signedInFrom(env: PlatformEnvironment, answer: SignInAnswer): UserProfile {
  const user = readUserProfile(answer?.user);
  if (!user || typeof answer.token !== 'string' || answer.token === '') throw new Error('Login failed.');
  rememberSignIn(env, user, answer.token);
  return user;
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
      return signedInFrom(env, await api.register({ email, username, displayName, password }));
    },
    async signIn(identity, password, code = '') {
      const answer = await api.login({ identity, password, code });
      if (answer?.twoFactorRequired === true) throw new TwoFactorRequiredError();
      return signedInFrom(env, answer);
    },
    async refreshUser() {
      const answer = await answerForSession(env, () => api.me());
      const user = readUserProfile(answer?.user);
      return user ? mirrorUser(env, user) : null;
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
        await answerForSession(env, () => api.changeEmail({ email, password: currentPassword })),
      );
    },
    async changePassword(_accountId, currentPassword, newPassword) {
      checkNewPassword(newPassword);
      await answerForSession(env, () => api.changePassword({ currentPassword, newPassword }));
      return { ok: true };
    },
    async setupTwoFactor(password) {
      const answer = await api.setupTwoFactor({ password });
      const secret = isRecord(answer) ? answer.secret : undefined;
      return typeof secret === 'string' ? { secret } : {};
    },

    async listPublicLobbies() {
      return readLobbies(await api.listLobbies());
    },
    async getLobby(lobbyId) {
      const answer = await api.getLobby(lobbyId);
      return answer === null ? null : answeredLobby(answer);
    },
    async findLobbyByCode(code) {
      const lobby = readLobby(await api.lobbyByCode(code));
      if (!lobby) throw new Error('Lobby code not found.');
      return lobby;
    },
    async createLobby(_user, settings) {
      return answeredLobby(await api.createLobby(checkLobbySettings(settings)));
    },
    async isForgeAvailable() {
      const health = await api.health();
      return isRecord(health) && health.forge === true;
    },
    async joinLobby(lobbyId, _user, password = '') {
      checkLobbyActionFields('join', { password });
      return answeredLobby(await api.lobbyAction(lobbyId, 'join', { password }));
    },
    async lobbyAction(lobbyId, action, fields = {}) {
      return answeredLobby(await api.lobbyAction(lobbyId, action, checkLobbyActionFields(action, fields)));
    },
    async leaveLobby(lobbyId) {
      await api.lobbyAction(lobbyId, 'leave');
    },
    async touchLobby() {},

    async listActiveGames() {
      return readLobbies(await api.activeGames());
    },
    async awardHonor(gameId, targetUserId) {
      return api.awardHonor(gameId, targetUserId);
    },
    async completeGame(gameId, winnerUserId) {
      const answer = await api.completeGame(gameId, winnerUserId);
      if (!isRecord(answer)) return {};
      const f = fieldsOf(answer, ignoredNote());
      return withoutUndefined({ status: f.optText('status'), confirmations: f.optNumber('confirmations', COUNT) });
    },
    async fetchLeaderboard() {
      return readUserProfiles(await api.leaderboard());
    },
    async fetchPublicUser(username) {
      return readUserProfile(await api.publicUser(username)) ?? null;
    },

    async listDraftSessions() {
      const rows = await api.listDrafts();
      return Array.isArray(rows) ? rows.flatMap((row) => readDraftListRow(row) ?? []) : [];
    },
    async openNewDraft(_user, name, size) {
      return answeredDraft(await api.openDraft(name, size));
    },
    async fetchDraft(draftId) {
      return answeredDraft(await api.fetchDraft(draftId));
    },
    async sendDraftAction(draftId, _user, action) {
      return answeredDraft(await api.draftAction(draftId, action));
    },
    async touchDraft() {},
    async startDraftMatch(draftId, matchId) {
      const start = readMatchStart(await api.startDraftMatch(draftId, matchId));
      if (!start) throw new Error('The match answer could not be read.');
      return start;
    },
  };
}
