import { X } from 'lucide-react';
import type { TableState } from '../types';
import { Avatar } from './Avatar';
import { END_GAME_REWARDS, END_GAME_RULES, humanSeatIds, mainButtonLabel, type EndGameState } from './endGame';

interface Props {
  state: TableState;
  dialog: EndGameState;
  /** What a way off the table has to say: that it waits for the last actions, or why it was not taken. */
  leaveNote: string;
  /** "Leave table" waits for the last actions. */
  leaving: boolean;
  onSelect(winner: string): void;
  onSubmit(): void;
  onHonor(playerId: string): void;
  onClose(): void;
  onLeave(): void;
}

/** The end-of-game agreement: pick the winner, confirm or check the result, then honour a tablemate. */
export function EndGameDialog({
  state,
  dialog,
  leaveNote,
  leaving,
  onSelect,
  onSubmit,
  onHonor,
  onClose,
  onLeave,
}: Props) {
  const humans = humanSeatIds(state);
  const choiceLocked = dialog.saving || dialog.confirmed;
  return (
    <div className="game-prompt-backdrop">
      <div className="game-prompt honor-prompt" role="dialog" aria-modal="true" aria-label="End game">
        <header className="game-prompt__head">
          <span className="game-prompt__kicker">Table agreement</span>
          <h2>Confirm the result</h2>
          <p>{END_GAME_RULES}</p>
          <button
            type="button"
            className="game-prompt__close"
            aria-label="Back to game"
            title="Back to game"
            disabled={dialog.saving}
            onClick={onClose}
          >
            <X aria-hidden="true" />
          </button>
        </header>
        <p className="game-prompt__rewards">{END_GAME_REWARDS}</p>
        <div className="game-prompt__choices">
          {humans.map((id) => {
            const player = state.players[id];
            const chosen = dialog.winner === id;
            return (
              <button
                key={id}
                type="button"
                className={`game-prompt__choice${chosen ? ' is-selected' : ''}`}
                aria-pressed={chosen}
                disabled={choiceLocked}
                onClick={() => onSelect(id)}
              >
                <Avatar player={player} />
                <span className="game-prompt__name">{player.name}</span>
                <span className="game-prompt__hint">{chosen ? 'Winner selected' : 'Select winner'}</span>
              </button>
            );
          })}
          <button
            type="button"
            className={`game-prompt__choice${dialog.winner === 'draw' ? ' is-selected' : ''}`}
            aria-pressed={dialog.winner === 'draw'}
            disabled={choiceLocked}
            onClick={() => onSelect('draw')}
          >
            Draw — no winner
          </button>
        </div>
        {dialog.resultText !== '' && (
          <p className="game-prompt__result" role="status">
            {dialog.resultText}
          </p>
        )}
        {dialog.confirmed && (
          <div className="game-prompt__honor">
            <span>Sportsmanship — one Honor per game</span>
            {humans
              .filter((id) => id !== state.localPlayerId)
              .map((id) => (
                <button key={id} type="button" disabled={dialog.saving} onClick={() => onHonor(id)}>
                  Honor {state.players[id].name}
                </button>
              ))}
          </div>
        )}
        {leaveNote !== '' && (
          <p className="game-prompt__leave" role={leaving ? 'status' : 'alert'}>
            {leaveNote}
          </p>
        )}
        {/* Every way out is held while a result or an honour is on its way: its answer is shown only here. */}
        <footer className="game-prompt__foot">
          <button type="button" disabled={dialog.saving} onClick={onClose}>
            Back to table
          </button>
          <button
            type="button"
            className="game-prompt__main"
            disabled={dialog.winner === null || dialog.saving}
            onClick={onSubmit}
          >
            {mainButtonLabel(dialog)}
          </button>
          <button type="button" disabled={dialog.saving || leaving} onClick={onLeave}>
            Leave table
          </button>
        </footer>
      </div>
    </div>
  );
}
