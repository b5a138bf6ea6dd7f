import type { DraftPlayerSummary } from '../draft/types';

/** One tile per player of the draft. */
export function DraftSeats({ players, userId }: { players: DraftPlayerSummary[]; userId: string }) {
  return (
    <ul className="cube-seats" aria-label="Seats">
      {players.map((player) => {
        const role = player.bot ? 'DEV · automatic picks' : player.id === userId ? 'You' : 'Player';
        return (
          <li key={player.id} className="cube-seat">
            <span className="cube-seat__avatar" aria-hidden="true">
              {player.avatar || player.name.slice(0, 2).toUpperCase()}
            </span>
            <span className="cube-seat__text">
              <strong>{player.name}</strong>
              <small>
                {role} · {player.poolCount} drafted{player.ready ? ' · deck ready' : ''}
              </small>
            </span>
          </li>
        );
      })}
    </ul>
  );
}
