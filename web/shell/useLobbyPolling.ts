import { useEffect } from 'react';
import { TableClosedError } from '../platform/errors';
import type { Lobby } from '../platform/records';
import { reportLoadFailure } from '../shared/useLoadEffect';
import { usePlatform } from '../ui/PlatformContext';

export const LOBBY_POLL_MS = 800;

/**
 * Reads the open lobby every 800 ms, skipping a tick while the previous read runs. A missing
 * lobby or a closed table ends the room; any other failure waits for the next tick.
 */
export function useLobbyPolling(
  lobbyId: string | undefined,
  send: (request: () => Promise<Lobby>) => Promise<Lobby | undefined>,
  onClosed: () => void,
): void {
  const platform = usePlatform();
  useEffect(() => {
    if (lobbyId === undefined) return;
    let live = true;
    let running = false;
    const timer = setInterval(() => {
      if (running) return;
      running = true;
      send(async () => {
        const lobby = await platform.getLobby(lobbyId);
        if (!lobby) throw new TableClosedError();
        return lobby;
      })
        .catch((error) => {
          if (!live) return;
          if (error instanceof TableClosedError) onClosed();
          else reportLoadFailure('the open lobby', error);
        })
        .finally(() => {
          running = false;
        });
    }, LOBBY_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [platform, lobbyId, send, onClosed]);
}
