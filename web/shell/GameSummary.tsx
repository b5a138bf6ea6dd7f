import type { ActiveGame } from '../table';

/** The handed game in words: its seats with commander and card count, its life and seed. */
export function GameSummary({ game }: { game: ActiveGame }) {
  return (
    <div className="game-summary">
      <p>
        {game.players.length} seats · {game.startingLife} life · seed {game.seed} · {game.engine}
      </p>
      <ol aria-label="Seats">
        {game.players.map((player) => (
          <li key={player.id} data-seat={player.id}>
            {player.name} — {player.commander} — {player.cards.reduce((sum, entry) => sum + entry.quantity, 0)} cards
            {player.local ? ' (you)' : ''}
          </li>
        ))}
      </ol>
    </div>
  );
}
