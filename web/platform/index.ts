import { browserEnvironment } from './environment';
import { createPlatform } from './createPlatform';

export { LobbyDataDamagedError, TableClosedError, TwoFactorRequiredError, TABLE_CLOSED_TEXT } from './errors';
export { parseDeckList, normalizeDeckEntries } from './deckList';
export { botLibrary } from './lobbyRules';
export { createPlatform } from './createPlatform';
export type { Platform } from './platform';
export { IDLE_LIMIT_MS } from './platformData';
export type * from './records';
export type { PlatformEnvironment } from './environment';
export type { ServiceRequest, ServiceRequestOptions } from './serviceRequest';
export type { PendingInvite, FriendRequest } from './social';
export type { ProfileValues } from './accounts';

const pageEnvironment = browserEnvironment();
/**
 * The page's platform: mode from the compiled-in service base, the browser's storage, fetch and
 * crypto. The root and the tables share this one, so that a notice of the platform reaches the
 * screen that listens, whichever of them read the data first.
 */
export const platform = createPlatform(pageEnvironment);
/** The storage the page's platform reads. */
export const pageStorage = pageEnvironment.storage;

export const {
  serviceRequest,
  servicePost,
  isOnline,
  registerAccount,
  signIn,
  currentUser,
  refreshUser,
  signOut,
  saveProfile,
  changeEmail,
  changePassword,
  setupTwoFactor,
  enableTwoFactor,
  disableTwoFactor,
  requestPasswordReset,
  confirmPasswordReset,
  decksOf,
  createDeck,
  updateDeck,
  deleteDeck,
  listPublicLobbies,
  getLobby,
  findLobbyByCode,
  createLobby,
  isForgeAvailable,
  joinLobby,
  lobbyAction,
  leaveLobby,
  touchLobby,
  listActiveGames,
  postGameAction,
  fetchGameActions,
  awardHonor,
  completeGame,
  fetchForgeView,
  postForgeDecision,
  fetchLeaderboard,
  fetchPublicUser,
  inviteToLobby,
  pendingInvites,
  friendsOf,
  searchPeople,
  requestFriendship,
  answerFriendship,
  listDraftSessions,
  openNewDraft,
  fetchDraft,
  sendDraftAction,
  touchDraft,
  startDraftMatch,
} = platform;
