/** Pure decisions of the home page's rows: Forge tables, public lobbies, friends and decks. */
import type { Lobby, UserProfile } from '../platform/records';

/** What a Forge table row offers: nothing, a reopen, the lobby room again, or the running game. */
export type ForgeTableAction = 'wait' | 'reopen' | 'rejoin' | 'resume';

export interface ForgeTableRow {
  subtitle: string;
  action: ForgeTableAction;
  /** The button's words before ": " and the table's name; "Waiting for host" is no button. */
  label: string;
}

/** The row kind of one of the user's Forge tables. */
export function forgeTableRow(lobby: Lobby, userId: string, reopening: boolean): ForgeTableRow {
  if (lobby.interrupted === true) {
    if (lobby.hostId !== userId)
      return { subtitle: 'Interrupted · No result', action: 'wait', label: 'Waiting for host' };
    return { subtitle: 'Interrupted · No result', action: 'reopen', label: reopening ? 'Reopening…' : 'Reopen lobby' };
  }
  if (lobby.status === 'waiting')
    return { subtitle: 'Lobby reopened · Ready up for a new game', action: 'rejoin', label: 'Rejoin lobby' };
  return {
    subtitle: lobby.leagueEligible === true ? 'Commander · League' : 'Commander · Unranked',
    action: 'resume',
    label: 'Resume game',
  };
}

/** A public lobby's line: format, bracket (3 when missing) and the tags other than the bracket's own. */
export function lobbyLine(lobby: Lobby): string {
  const bracket = typeof lobby.bracket === 'number' && Number.isFinite(lobby.bracket) ? lobby.bracket : 3;
  const tags = (Array.isArray(lobby.tags) ? lobby.tags : []).filter(
    (tag) => typeof tag === 'string' && !tag.startsWith('Bracket '),
  );
  return [`${lobby.format}`, `Bracket ${bracket}`, ...tags].join(' · ');
}

/** A lobby's seats as "count/maximum". */
export const seatsLine = (lobby: Lobby) =>
  `${Array.isArray(lobby.players) ? lobby.players.length : 0}/${lobby.maxPlayers}`;

/** Friends shown as online: everybody whose presence is not "offline". */
export const onlineFriends = (friends: UserProfile[]) => friends.filter((friend) => friend.presence !== 'offline');

/** The last three decks, the last stored first. */
export const recentDecks = <T>(decks: T[]) => decks.slice(-3).reverse();
