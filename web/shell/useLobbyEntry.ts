import { useCallback, useRef, useState } from 'react';
import type { Lobby, UserProfile } from '../platform/records';
import { useStillShown } from '../shared/useStillShown';
import { usePlatform } from '../ui/PlatformContext';
import { useNotify } from './appNotices';
import { errorText } from './DeckEditor';
import { useSignInWork } from './signInWork';

/** Whether the user holds a seat in the lobby as this record shows it (the host always does). */
export const isSeatedIn = (lobby: Lobby, userId: string) =>
  lobby.hostId === userId || (Array.isArray(lobby.players) && lobby.players.some((seat) => seat.userId === userId));

/**
 * What the notice place says of a lobby the user holds a seat in without its room on screen:
 * `still` when no room opened for them, `also` when they sit in another lobby's room.
 */
export function stillSeatedText(lobby: Lobby, word: 'still' | 'also' = 'still'): string {
  const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
  const name = text(lobby.name) === '' ? 'a lobby' : `"${text(lobby.name)}"`;
  const code = text(lobby.code);
  return code === ''
    ? `You are ${word} seated in ${name}. Join it again and choose Leave Lobby to leave it.`
    : `You are ${word} seated in ${name}. To leave it, join it from Home with the code ${code} and choose Leave Lobby.`;
}

export interface LobbyEntry {
  /**
   * Sends a request that seats the user (Create lobby, a reopen) and enters the lobby it answers.
   * A failure goes to `failed` while the page is shown, else to the notice place after the sentence
   * `elsewhere` that names what failed. Logout waits for it.
   */
  enter: (
    request: () => Promise<Lobby | undefined>,
    failed: (text: string) => void,
    elsewhere?: string,
  ) => Promise<void>;
  /**
   * Joins the lobby `find` gives (a look-up by code, or a listed lobby) and enters it; `key` names
   * the control that asked, for its busy word. One join at a time; a failure goes to `failed` as in
   * `enter`. Nothing is sent once the page has gone while `find` ran.
   */
  join: (key: string, find: () => Promise<Lobby>, password: string, failed: (text: string) => void) => Promise<void>;
  /** The key of the join on its way, or null. */
  joining: string | null;
}

/**
 * The way from a page into a lobby room. The answer is handed to the shell's `openLobby`, which
 * opens the room while the sign-in that asked is still in the shell, even when the user went to
 * another page meanwhile, and otherwise names the lobby in the notice place.
 */
export function useLobbyEntry(user: UserProfile, openLobby: (lobby: Lobby) => void): LobbyEntry {
  const platform = usePlatform();
  const notify = useNotify();
  const stillShown = useStillShown();
  const { track } = useSignInWork();
  const [joining, setJoining] = useState<string | null>(null);
  const joinRunning = useRef(false);

  const enter = useCallback(
    (request: () => Promise<Lobby | undefined>, failed: (text: string) => void, elsewhere?: string) =>
      track(async () => {
        try {
          const lobby = await request();
          if (lobby) openLobby(lobby);
        } catch (error) {
          if (stillShown()) failed(errorText(error));
          else
            notify(elsewhere ? `${elsewhere} ${errorText(error)}` : errorText(error), 'error', {
              untilDismissed: true,
            });
        }
      }),
    [track, openLobby, stillShown, notify],
  );
  const join = useCallback(
    async (key: string, find: () => Promise<Lobby>, password: string, failed: (text: string) => void) => {
      if (joinRunning.current) return;
      joinRunning.current = true;
      setJoining(key);
      try {
        await enter(async () => {
          const found = await find();
          if (!stillShown()) return;
          return platform.joinLobby(found.id, user, password);
        }, failed);
      } finally {
        joinRunning.current = false;
        setJoining(null);
      }
    },
    [enter, stillShown, platform, user],
  );
  return { enter, join, joining };
}
