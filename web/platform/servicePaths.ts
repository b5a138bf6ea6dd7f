import { anyAnswer, readAnswer, UNCONFIRMED } from './answers';
import { settingsBody } from './readers';
import type { HistoryEntry, LobbySettings } from './records';
import { LOBBY_START_TIMEOUT_MS, postJson, type ServiceRequest } from './serviceRequest';

/** Every identifier that goes into a path is percent-encoded, so "/", "?" or ".." in an id name no other path. */
const seg = (id: string) => encodeURIComponent(String(id));

export interface GameActionPost {
  action: unknown;
  clientActionId: string;
  expectedSequence?: number;
}

export interface DraftListRow {
  id: string;
  name: string;
  phase: string;
}

export interface MatchStart {
  gameId: string;
  engine: string;
}

/**
 * One function per path of the online services. Answers are the services' JSON as is, typed as
 * unknown where they carry records: the platform operations read them before anything else does.
 */
export function servicePaths(request: ServiceRequest) {
  const post = (path: string, value: unknown, timeoutMs?: number) => postJson(request, path, value, { timeoutMs });
  /**
   * A command whose answer the page never reads: any JSON answer is its success, and a page in its
   * place fails with the command's own sentence.
   */
  const command = (path: string, value: unknown, text: string) =>
    readAnswer(postJson(request, path, value), anyAnswer, text);
  return {
    register: (body: { email: string; username: string; displayName: string; password: string }) =>
      post('/register', body),
    login: (body: { identity: string; password: string; code: string }) => post('/login', body),
    me: () => request('/me'),
    saveProfile: (body: {
      displayName: string;
      avatarImage: string | null;
      accentColor: string;
      bio: string;
      theme: string;
    }) => command('/profile', body, UNCONFIRMED.profile),
    changeEmail: (body: { email: string; password: string }) => post('/account/email', body),
    changePassword: (body: { currentPassword: string; newPassword: string }) =>
      command('/account/password', body, UNCONFIRMED.password),
    setupTwoFactor: (body: { password: string }) => post('/account/2fa/setup', body),
    enableTwoFactor: (body: { password: string; secret: string; code: string }) => post('/account/2fa/enable', body),
    disableTwoFactor: (body: { password: string; code: string }) => post('/account/2fa/disable', body),
    requestPasswordReset: (email: string) =>
      command('/password-reset/request', { email: email.trim() }, UNCONFIRMED.resetRequest),
    confirmPasswordReset: (email: string, code: string, newPassword: string) =>
      command('/password-reset/confirm', { email: email.trim(), code, newPassword }, UNCONFIRMED.resetConfirm),
    listLobbies: () => request('/lobbies') as Promise<unknown>,
    createLobby: (settings: LobbySettings) => post('/lobbies', settingsBody(settings)) as Promise<unknown>,
    getLobby: (lobbyId: string) => request(`/lobbies/${seg(lobbyId)}`) as Promise<unknown>,
    lobbyByCode: (code: string) => request(`/lobbies/code/${seg(code.trim().toUpperCase())}`) as Promise<unknown>,
    leaveLobby: (lobbyId: string) =>
      command(`/lobbies/${seg(lobbyId)}/actions`, { action: 'leave' }, UNCONFIRMED.leave),
    lobbyAction: (lobbyId: string, action: string, fields: Record<string, unknown> = {}) =>
      post(
        `/lobbies/${seg(lobbyId)}/actions`,
        { ...fields, action },
        action === 'start' ? LOBBY_START_TIMEOUT_MS : undefined,
      ) as Promise<unknown>,
    activeGames: () => request('/games/active') as Promise<unknown>,
    postGameAction: (gameId: string, body: GameActionPost) =>
      command(
        `/games/${seg(gameId)}/actions`,
        {
          action: body.action,
          clientActionId: body.clientActionId,
          ...(body.expectedSequence === undefined ? {} : { expectedSequence: body.expectedSequence }),
        },
        UNCONFIRMED.gameAction,
      ),
    gameActionsAfter: (gameId: string, after: number) =>
      request(`/games/${seg(gameId)}/actions?after=${seg(String(after))}`) as Promise<HistoryEntry[]>,
    awardHonor: (gameId: string, targetUserId: string) =>
      command(`/games/${seg(gameId)}/honor`, { targetUserId }, UNCONFIRMED.honor),
    completeGame: (gameId: string, winnerUserId: string) =>
      post(`/games/${seg(gameId)}/complete`, { winnerUserId }) as Promise<unknown>,
    forgeView: (gameId: string) => request(`/games/${seg(gameId)}/forge`),
    forgeDecision: (gameId: string, decision: unknown) => post(`/games/${seg(gameId)}/forge`, decision),
    leaderboard: () => request('/leaderboard') as Promise<unknown>,
    publicUser: (username: string) => request(`/users/${seg(username)}`) as Promise<unknown>,
    health: () => request('/health'),
    listDrafts: () => request('/cubes') as Promise<unknown>,
    openDraft: (name: string, size: number) => post('/cubes', { name, size }),
    fetchDraft: (draftId: string) => request(`/cubes/${seg(draftId)}`),
    draftAction: (draftId: string, action: unknown) => post(`/cubes/${seg(draftId)}/actions`, action),
    startDraftMatch: (draftId: string, matchId: string) =>
      post(`/cubes/${seg(draftId)}/matches/${seg(matchId)}`, {}) as Promise<unknown>,
  };
}

export type ServicePaths = ReturnType<typeof servicePaths>;
