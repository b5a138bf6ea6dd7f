import { sessionAccount, withoutSecrets } from './accounts';
import { lobbyContext, type PlatformEnvironment } from './environment';
import { LobbyDataDamagedError, TableClosedError } from './errors';
import { applyLobbyChange, newLobby, type LobbyChange } from './lobbyRules';
import { readFromDamagedText, readPlatformDocument, savePlatformData } from './platformData';
import { checkActionDeck, checkSettingsPatch, InvalidLobbyFieldError } from './readers';
import type { Lobby, LobbySettings, PlatformData, UserProfile } from './records';
import { copyJson } from './storage';

export const NOT_SIGNED_IN_TEXT = 'Sign in to continue.';

/** The signed-in user acts in local lobbies, whoever a caller names. */
export function actingUser(env: PlatformEnvironment, data?: PlatformData): UserProfile {
  const account = sessionAccount(env, data ?? readPlatformDocument(env));
  if (!account) throw new Error(NOT_SIGNED_IN_TEXT);
  return withoutSecrets(account);
}

/**
 * The common step of every local lobby change: stamp, save and answer the lobby. The stored
 * records are shared and frozen, so the change is made on a copy of the one lobby it touches; the
 * answer is that copy, which nothing else holds.
 */
export function updateLobby(env: PlatformEnvironment, lobbyId: string, change: LobbyChange): Lobby {
  const data = readPlatformDocument(env);
  const index = data.lobbies.findIndex((l) => l.id === lobbyId);
  if (index < 0) throw missingLobby(data);
  const lobby = copyJson(data.lobbies[index]);
  const ctx = lobbyContext(env);
  applyLobbyChange(lobby, change, ctx);
  lobby.lastActivityAt = ctx.now;
  data.lobbies[index] = lobby;
  savePlatformData(env, data);
  return lobby;
}

export function createLobbyLocal(env: PlatformEnvironment, settings: LobbySettings): Lobby {
  const data = readPlatformDocument(env);
  const host = actingUser(env, data);
  const lobby = newLobby(host, settings, lobbyContext(env));
  data.lobbies.push(lobby);
  savePlatformData(env, data);
  return lobby;
}

/** The host's leave ends the lobby; anybody else's frees their seat. Leaving stamps nothing. */
export function leaveLobbyLocal(env: PlatformEnvironment, lobbyId: string): void {
  const data = readPlatformDocument(env);
  const user = actingUser(env, data);
  const index = data.lobbies.findIndex((l) => l.id === lobbyId);
  if (index < 0) return;
  const lobby = data.lobbies[index];
  if (lobby.hostId === user.id) data.lobbies = data.lobbies.filter((l) => l !== lobby);
  else data.lobbies[index] = { ...lobby, players: lobby.players.filter((seat) => seat.userId !== user.id) };
  savePlatformData(env, data);
}

// Lookups hand out copies: the stored records are shared with later reads.
export const listPublicLobbiesLocal = (env: PlatformEnvironment): Lobby[] =>
  readPlatformDocument(env)
    .lobbies.filter((l) => l.privacy === 'public' && l.status === 'waiting')
    .map(copyJson);

/** The lobby, or null once it has ended; a lobby that may have been lost with damaged data is an error. */
export function getLobbyLocal(env: PlatformEnvironment, lobbyId: string): Lobby | null {
  const data = readPlatformDocument(env);
  const lobby = data.lobbies.find((l) => l.id === lobbyId);
  if (lobby) return copyJson(lobby);
  if (readFromDamagedText(data)) throw new LobbyDataDamagedError();
  return null;
}

const missingLobby = (data: PlatformData) =>
  readFromDamagedText(data) ? new LobbyDataDamagedError() : new TableClosedError();

export function findLobbyByCodeLocal(env: PlatformEnvironment, code: string): Lobby {
  const wanted = String(code ?? '')
    .trim()
    .toUpperCase();
  const lobby = readPlatformDocument(env).lobbies.find((l) => l.code === wanted);
  if (!lobby) throw new Error('Lobby code not found.');
  return copyJson(lobby);
}

function checkedText(fields: Record<string, unknown>, field: string): string {
  if (typeof fields[field] !== 'string') throw new InvalidLobbyFieldError(field);
  return fields[field];
}

/**
 * Turns a lobby action of the room into a change made by the signed-in user. Fields of the wrong
 * kind are refused with a text that names them; nothing is coerced.
 */
export function lobbyActionLocal(
  env: PlatformEnvironment,
  lobbyId: string,
  action: string,
  fields: Record<string, unknown> = {},
): Lobby {
  const known = ['add-bot', 'deck', 'ready', 'message', 'settings', 'kick', 'start'];
  if (!known.includes(action)) throw new Error('Unknown lobby action.');
  const user = actingUser(env);
  const change = ((): LobbyChange => {
    switch (action) {
      case 'add-bot':
        return { type: 'add-bot' };
      case 'deck': {
        const { id, name, commander, cards } = checkActionDeck(fields.deck);
        return { type: 'deck', userId: user.id, deck: { id, name, commander, cards } };
      }
      case 'ready':
        if (typeof fields.ready !== 'boolean') throw new InvalidLobbyFieldError('ready');
        return { type: 'ready', userId: user.id, ready: fields.ready };
      case 'message':
        return { type: 'message', author: user.displayName ?? user.username ?? '', text: checkedText(fields, 'text') };
      case 'settings':
        return { type: 'settings', hostId: user.id, patch: checkSettingsPatch(fields.patch) };
      case 'kick':
        return { type: 'kick', hostId: user.id, playerId: checkedText(fields, 'playerId') };
      default:
        return { type: 'start', hostId: user.id };
    }
  })();
  return updateLobby(env, lobbyId, change);
}
