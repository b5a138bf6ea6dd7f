import { sessionAccount, withoutSecrets } from './accounts';
import { lobbyContext, type PlatformEnvironment } from './environment';
import { TableClosedError } from './errors';
import { applyLobbyChange, newLobby, type LobbyChange } from './lobbyRules';
import { loadPlatformData, savePlatformData } from './platformData';
import { checkActionDeck, checkSettingsPatch, InvalidLobbyFieldError } from './readers';
import type { Lobby, LobbySettings, PlatformData, UserProfile } from './records';

export const NOT_SIGNED_IN_TEXT = 'Sign in to continue.';

/** The signed-in user acts in local lobbies, whoever a caller names. */
export function actingUser(env: PlatformEnvironment, data?: PlatformData): UserProfile {
  const account = sessionAccount(env, data);
  if (!account) throw new Error(NOT_SIGNED_IN_TEXT);
  return withoutSecrets(account);
}

/**
 * The common step of every local lobby change: stamp, save and answer the lobby. Each load parses
 * the stored text afresh, so the answer is already a copy that nothing else holds.
 */
export function updateLobby(env: PlatformEnvironment, lobbyId: string, change: LobbyChange): Lobby {
  const data = loadPlatformData(env);
  const lobby = data.lobbies.find((l) => l.id === lobbyId);
  if (!lobby) throw new TableClosedError();
  const ctx = lobbyContext(env);
  applyLobbyChange(lobby, change, ctx);
  lobby.lastActivityAt = ctx.now;
  savePlatformData(env, data);
  return lobby;
}

export function createLobbyLocal(env: PlatformEnvironment, settings: LobbySettings): Lobby {
  const data = loadPlatformData(env);
  const host = actingUser(env, data);
  const lobby = newLobby(host, settings, lobbyContext(env));
  data.lobbies.push(lobby);
  savePlatformData(env, data);
  return lobby;
}

/** The host's leave ends the lobby; anybody else's frees their seat. Leaving stamps nothing. */
export function leaveLobbyLocal(env: PlatformEnvironment, lobbyId: string): void {
  const data = loadPlatformData(env);
  const user = actingUser(env, data);
  const lobby = data.lobbies.find((l) => l.id === lobbyId);
  if (!lobby) return;
  if (lobby.hostId === user.id) data.lobbies = data.lobbies.filter((l) => l !== lobby);
  else lobby.players = lobby.players.filter((seat) => seat.userId !== user.id);
  savePlatformData(env, data);
}

export const listPublicLobbiesLocal = (env: PlatformEnvironment): Lobby[] =>
  loadPlatformData(env).lobbies.filter((l) => l.privacy === 'public' && l.status === 'waiting');

export function getLobbyLocal(env: PlatformEnvironment, lobbyId: string): Lobby | null {
  return loadPlatformData(env).lobbies.find((l) => l.id === lobbyId) ?? null;
}

export function findLobbyByCodeLocal(env: PlatformEnvironment, code: string): Lobby {
  const wanted = String(code ?? '').trim().toUpperCase();
  const lobby = loadPlatformData(env).lobbies.find((l) => l.code === wanted);
  if (!lobby) throw new Error('Lobby code not found.');
  return lobby;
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
