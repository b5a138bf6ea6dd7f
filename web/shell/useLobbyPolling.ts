import { useEffect, useState } from 'react';
import { TableClosedError } from '../platform/errors';
import type { Lobby } from '../platform/records';
import { reportLoadFailure } from '../shared/useLoadEffect';
import { usePlatform } from '../ui/PlatformContext';

export const LOBBY_POLL_MS = 800;
/** How long the room goes without a read that answers before it says the lobby is not answering. */
export const LOBBY_QUIET_MS = 5_000;
export const LOBBY_NOT_ANSWERING_TEXT = 'The lobby is not answering. Still trying…';

/**
 * Reads the open lobby every 800 ms, skipping a tick while the previous read runs. A missing
 * lobby or a closed table ends the room; any other failure waits for the next tick. Returns
 * whether the reads have gone unanswered (failed, or still on their way) for `LOBBY_QUIET_MS`,
 * until one answers.
 */
export function useLobbyPolling(
  lobbyId: string | undefined,
  send: (request: () => Promise<Lobby>) => Promise<Lobby | undefined>,
  onClosed: () => void,
): boolean {
  const platform = usePlatform();
  const [quiet, setQuiet] = useState(false);
  useEffect(() => {
    setQuiet(false);
    if (lobbyId === undefined) return;
    let live = true;
    let running = false;
    // Ticks since the room opened or a read last answered; counted even while a read hangs.
    let quietTicks = 0;
    const timer = setInterval(() => {
      quietTicks += 1;
      if (quietTicks * LOBBY_POLL_MS >= LOBBY_QUIET_MS) setQuiet(true);
      if (running) return;
      running = true;
      send(async () => {
        const lobby = await platform.getLobby(lobbyId);
        if (!lobby) throw new TableClosedError();
        return lobby;
      })
        .then((answer) => {
          if (!live || answer === undefined) return;
          quietTicks = 0;
          setQuiet(false);
        })
        .catch((error) => {
          if (!live) return;
          if (!(error instanceof TableClosedError)) return reportLoadFailure('the open lobby', error);
          // The room ends once: reads still due before it has gone tell nothing more.
          live = false;
          clearInterval(timer);
          onClosed();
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
  return quiet;
}
