import type { HistoryEntry, Lobby, LobbySettings, UserProfile } from './records';
import { LOBBY_START_TIMEOUT_MS, postJson, type ServiceRequest } from './serviceRequest';

/** Every identifier that goes into a path is percent-encoded, so "/", "?" or ".." in an id name no other path. */
const seg = (id: string) => encodeURIComponent(String(id));

/** The sign-in and registration answer; either field may be missing. */
export interface SignInAnswer {
  user?: UserProfile;
  token?: string;
  twoFactorRequired?: boolean;
}

export interface UserAnswer {
  user?: UserProfile;
}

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

/** One typed function per path of the online services. Answers are the services' JSON as is. */
export function servicePaths(request: ServiceRequest) {
  const post = (path: string, value: unknown, timeoutMs?: number) => postJson(request, path, value, undefined, timeoutMs);
  return {
    register: (body: { email: string; username: string; displayName: string; password: string }) =>
      post('/register', body) as Promise<SignInAnswer>,
    login: (body: { identity: string; password: string; code: string }) => post('/login', body) as Promise<SignInAnswer>,
    me: () => request('/me') as Promise<UserAnswer>,
    saveProfile: (body: { displayName: string; avatarImage: string | null; accentColor: string; bio: string; theme: string }) =>
      post('/profile', body),
    changeEmail: (body: { email: string; password: string }) => post('/account/email', body) as Promise<UserAnswer>,
    changePassword: (body: { currentPassword: string; newPassword: string }) => post('/account/password', body),
    setupTwoFactor: (body: { password: string }) => post('/account/2fa/setup', body) as Promise<{ secret?: string }>,
    enableTwoFactor: (body: { password: string; secret: string; code: string }) =>
      post('/account/2fa/enable', body) as Promise<UserAnswer>,
    disableTwoFactor: (body: { password: string; code: string }) => post('/account/2fa/disable', body) as Promise<UserAnswer>,
    requestPasswordReset: (email: string) => post('/password-reset/request', { email: email.trim() }),
    confirmPasswordReset: (email: string, code: string, newPassword: string) =>
      post('/password-reset/confirm', { email: email.trim(), code, newPassword }),
    listLobbies: () => request('/lobbies') as Promise<Lobby[]>,
    createLobby: (settings: LobbySettings) =>
      post('/lobbies', {
        name: settings.name,
        format: settings.format,
        privacy: settings.privacy,
        maxPlayers: settings.maxPlayers,
        spectatorsAllowed: settings.spectatorsAllowed,
        startingLife: settings.startingLife,
        password: settings.password,
        description: settings.description,
        bracket: settings.bracket,
        engine: settings.engine,
      }) as Promise<Lobby>,
    getLobby: (lobbyId: string) => request(`/lobbies/${seg(lobbyId)}`) as Promise<Lobby | null>,
    lobbyByCode: (code: string) =>
      request(`/lobbies/code/${seg(code.trim().toUpperCase())}`) as Promise<Lobby | null>,
    lobbyAction: (lobbyId: string, action: string, fields: Record<string, unknown> = {}) =>
      post(
        `/lobbies/${seg(lobbyId)}/actions`,
        { ...fields, action },
        action === 'start' ? LOBBY_START_TIMEOUT_MS : undefined,
      ) as Promise<Lobby>,
    activeGames: () => request('/games/active') as Promise<Lobby[]>,
    postGameAction: (gameId: string, body: GameActionPost) =>
      post(`/games/${seg(gameId)}/actions`, {
        action: body.action,
        clientActionId: body.clientActionId,
        ...(body.expectedSequence === undefined ? {} : { expectedSequence: body.expectedSequence }),
      }),
    gameActionsAfter: (gameId: string, after: number) =>
      request(`/games/${seg(gameId)}/actions?after=${seg(String(after))}`) as Promise<HistoryEntry[]>,
    awardHonor: (gameId: string, targetUserId: string) => post(`/games/${seg(gameId)}/honor`, { targetUserId }),
    completeGame: (gameId: string, winnerUserId: string) =>
      post(`/games/${seg(gameId)}/complete`, { winnerUserId }) as Promise<{ status?: string; confirmations?: number }>,
    forgeView: (gameId: string) => request(`/games/${seg(gameId)}/forge`),
    forgeDecision: (gameId: string, decision: unknown) => post(`/games/${seg(gameId)}/forge`, decision),
    leaderboard: () => request('/leaderboard') as Promise<UserProfile[]>,
    publicUser: (username: string) => request(`/users/${seg(username)}`) as Promise<UserProfile | null>,
    health: () => request('/health') as Promise<{ forge?: unknown }>,
    listDrafts: () => request('/cubes') as Promise<DraftListRow[]>,
    openDraft: (name: string, size: number) => post('/cubes', { name, size }),
    fetchDraft: (draftId: string) => request(`/cubes/${seg(draftId)}`),
    draftAction: (draftId: string, action: unknown) => post(`/cubes/${seg(draftId)}/actions`, action),
    startDraftMatch: (draftId: string, matchId: string) =>
      post(`/cubes/${seg(draftId)}/matches/${seg(matchId)}`, {}) as Promise<MatchStart>,
  };
}

export type ServicePaths = ReturnType<typeof servicePaths>;
