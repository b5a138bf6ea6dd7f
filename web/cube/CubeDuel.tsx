import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import type { Platform } from '../platform/platform';
import { TableView } from '../table/view';
import { FullscreenButton } from '../ui/FullscreenButton';
import type { DuelTable } from './buildDuelSeats';

interface Props {
  duel: DuelTable;
  draftId: string;
  title: string;
  platform: Platform;
  /** The page's notice: the duel covers the shell's own place for it. */
  notice?: ReactNode;
  onLeave: () => void;
}

/** A tabletop duel of the bracket, drawn over the whole document; leaving returns to the bracket. */
export function CubeDuel({ duel, draftId, title, platform, notice, onLeave }: Props) {
  const services = {
    online: platform.isOnline,
    completeGame: platform.completeGame,
    awardHonor: platform.awardHonor,
    fetchForgeView: platform.fetchForgeView,
  };
  return createPortal(
    <div className="cube-duel">
      <TableView
        game={{
          players: duel.seats,
          startingLife: 20,
          lobbyName: title,
          gameId: duel.gameId,
          seed: duel.seed,
          engine: 'tabletop',
          leagueEligible: false,
        }}
        cubeId={draftId}
        services={services}
        onLeave={onLeave}
        fullscreenButton={<FullscreenButton />}
        notice={notice}
      />
    </div>,
    document.body,
  );
}
