import type { Lobby, LobbySeat } from '../platform/records';

/** The line under the start button when the lobby cannot start. */
export const START_REQUIREMENT_TEXT = 'Commander start requires four occupied seats and every player Ready.';

/** The rule every lobby start follows, said after the reason a lobby breaks it. */
const START_RULE_TEXT = 'Games start from a Commander lobby of four players.';

/**
 * Why the lobby can never start, or null when filling its seats and setting Ready is enough. Its
 * format and its number of seats are chosen when it is created and no setting changes them.
 */
export function neverStartsText(lobby: Pick<Lobby, 'format' | 'maxPlayers'>): string | null {
  const seats = lobby.maxPlayers === 4 ? '' : ` with ${lobby.maxPlayers} ${lobby.maxPlayers === 1 ? 'seat' : 'seats'}`;
  const format = lobby.format === 'Commander' ? '' : ` in the ${lobby.format} format`;
  if (seats === '' && format === '') return null;
  return `This lobby cannot start${seats}${format}. ${START_RULE_TEXT}`;
}

/** A Commander lobby of four with four seats, every one Ready. */
export function canStartLobby(lobby: Lobby): boolean {
  return (
    lobby.format === 'Commander' &&
    lobby.maxPlayers === 4 &&
    lobby.players.length === 4 &&
    lobby.players.every((seat) => seat.ready === true)
  );
}

/** The kicker above the room's title. */
export function roomKicker(lobby: Lobby): string {
  if (lobby.engine !== 'forge') return 'Tabletop · Unranked';
  if (lobby.players.some((seat) => seat.bot)) return 'Forge · Unranked with development players';
  return lobby.leagueEligible ? 'Forge · League eligible' : 'Forge · Four real players required for league';
}

/** The bracket shown for a lobby: 3 when the lobby names none. */
export const bracketOf = (lobby: Pick<Lobby, 'bracket'>) => lobby.bracket ?? 3;

/** The room's slots: the seats in order, then empty places up to the maximum. */
export function lobbySlots(lobby: Lobby): Array<LobbySeat | null> {
  const slots: Array<LobbySeat | null> = lobby.players.slice(0, Math.max(lobby.maxPlayers, lobby.players.length));
  while (slots.length < lobby.maxPlayers) slots.push(null);
  return slots;
}

/** The text of the main start button. */
export function startButtonText(lobby: Lobby, starting: boolean): string {
  if (!starting) return 'Start Game';
  return lobby.engine === 'forge' ? 'Checking decks…' : 'Starting…';
}

/** A private code as typed: letters upper-cased, at most six characters. */
export const lobbyCodeInput = (typed: string) => typed.toUpperCase().slice(0, 6);

/** The text of the rejected-deck alert of my seat. */
export function deckIssueText(issue: string, deckIsMine: boolean): string {
  return `${issue} ${deckIsMine ? 'Edit this deck or select a different one.' : 'Select a corrected deck.'}`;
}
