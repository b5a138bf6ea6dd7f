import { createContext, useCallback, useContext } from 'react';
import type { Lobby, UserProfile } from '../platform/records';
import { useStillShown } from '../shared/useStillShown';
import { usePlatform } from '../ui/PlatformContext';
import { useNotify } from './appNotices';

/** The id of the lobby whose room the shell shows now, or null. */
export const OpenLobbyContext = createContext<() => string | null>(() => null);

/** Whether the user holds a seat in the lobby as this record shows it (the host always does). */
export const isSeatedIn = (lobby: Lobby, userId: string) =>
  lobby.hostId === userId || (Array.isArray(lobby.players) && lobby.players.some((seat) => seat.userId === userId));

/** What the notice place says when a lobby the user walked away from could not be left for them. */
export function stillSeatedText(lobby: Lobby): string {
  const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
  const name = text(lobby.name) === '' ? 'a lobby' : `"${text(lobby.name)}"`;
  const code = text(lobby.code);
  return code === ''
    ? `You are still seated in ${name}. Join it again and choose Leave Lobby to leave it.`
    : `You are still seated in ${name}. To leave it, join it from Home with the code ${code} and choose Leave Lobby.`;
}

export interface LobbyEntry {
  /**
   * Opens the room of a lobby a request of this page answered (a join, a create, a reopen). When
   * the page has gone meanwhile, no room opens and the seat the request took is given back, unless
   * the user sat there before it or has that room open again by another way.
   */
  enter: (lobby: Lobby, seatedBefore: boolean) => void;
  /**
   * Joins the lobby `find` gives (a look-up by code, or a listed lobby) and enters it; nothing is
   * sent once the page has gone while `find` ran.
   */
  join: (find: () => Promise<Lobby>, password: string) => Promise<void>;
}

/**
 * The way from a page into a lobby room. The user who left the page before the answer came is
 * not pulled into the room, nor left seated in (or hosting) a lobby nobody showed them; a leave
 * that fails is told in the notice place, which outlives the page.
 */
export function useLobbyEntry(user: UserProfile, openLobby: (lobby: Lobby) => void): LobbyEntry {
  const platform = usePlatform();
  const notify = useNotify();
  const stillShown = useStillShown();
  const openNow = useContext(OpenLobbyContext);
  const enter = useCallback(
    (lobby: Lobby, seatedBefore: boolean) => {
      if (stillShown()) return openLobby(lobby);
      if (seatedBefore || openNow() === lobby.id) return;
      // It asks the user to act, so it stays until they close it.
      platform
        .leaveLobby(lobby.id, user.id)
        .catch(() => notify(stillSeatedText(lobby), 'error', { untilDismissed: true }));
    },
    [stillShown, openLobby, openNow, platform, user.id, notify],
  );
  const join = useCallback(
    async (find: () => Promise<Lobby>, password: string) => {
      const found = await find();
      if (!stillShown()) return;
      const seatedBefore = isSeatedIn(found, user.id);
      enter(await platform.joinLobby(found.id, user, password), seatedBefore);
    },
    [stillShown, enter, platform, user],
  );
  return { enter, join };
}
