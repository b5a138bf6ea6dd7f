import { UNREADABLE } from '../../platform/answers';
import { readGameResult } from '../../platform/readers';
import type { TableState } from '../types';

// The end-of-game agreement: what the dialog shows, and the texts of the services' answers.

export const END_GAME_RULES =
  '3 of 4 players must agree. Real-player games lasting 10+ minutes, with 5+ game actions per player, qualify.';
export const END_GAME_REWARDS = 'Participation: 100 XP + 10 points. Winner: +250 XP + 20 points. Honor is separate.';
export const RESULT_CONFIRMED_TEXT = 'Result confirmed. XP and league points have been awarded.';
export const SAVE_FAILED_TEXT = 'Could not save the result. Try again.';
export const HONOR_AWARDED_TEXT = 'Honor awarded. Thank you for recognizing a good tablemate.';
export const CLOSED_TABLE_TEXT = 'This table is closed. Tables close after 5 minutes without player activity.';

export interface EndGameState {
  open: boolean;
  winner: string | null;
  resultText: string;
  confirmed: boolean;
  saving: boolean;
}

export const initialEndGame: EndGameState = {
  open: false,
  winner: null,
  resultText: '',
  confirmed: false,
  saving: false,
};

/** The seats that may win or be honoured: every seat but the bots, in seat order. */
export const humanSeatIds = (state: TableState) => state.playerOrder.filter((id) => !id.startsWith('bot-'));

/** Whether leaving opens the agreement: only a four-seat online table with a game id. */
export const leavingAsksForResult = (seats: number, gameId: string, online: boolean) =>
  seats === 4 && gameId !== '' && online;

/**
 * Whether leaving asks the player to stay: a four-seat table that is neither an online game (its
 * history stays with the services) nor saved on this device, which only two-seat tables are, ends
 * for good when left.
 */
export const leavingLosesGame = (seats: number, gameId: string, online: boolean) =>
  seats === 4 && !(online && gameId !== '');

export function mainButtonLabel(dialog: EndGameState): string {
  if (dialog.saving) return 'Saving…';
  return dialog.confirmed ? 'Check result' : 'Confirm / check result';
}

/**
 * The dialog after the services answered a result: confirmed, or how many matching confirmations
 * there are. An answer without its count is no answer: it fails rather than showing none.
 */
export function afterCompleteAnswer(answer: unknown): { confirmed: boolean; resultText: string } {
  const result = readGameResult(answer);
  if (!result) throw new Error(UNREADABLE.result);
  if (result.status === 'confirmed') return { confirmed: true, resultText: RESULT_CONFIRMED_TEXT };
  return {
    confirmed: false,
    resultText: `${result.confirmations}/3 matching confirmations. Ask the other players to confirm the same result.`,
  };
}

/** The text of a failed call: its own message, or the fallback when it carries none. */
export function failureText(error: unknown): string {
  if (error instanceof Error && error.message !== '') return error.message;
  return typeof error === 'string' && error !== '' ? error : SAVE_FAILED_TEXT;
}
