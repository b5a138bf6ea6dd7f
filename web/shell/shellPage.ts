// What the signed-in frame hands its pages, in a module of its own so pages and frame import it
// rather than each other.
import type { Deck, Lobby, UserProfile } from '../platform/records';
import type { ListState } from '../shared/listState';
import type { TablePlayerSetup } from '../table';
import type { ActiveGame } from '../table/sync';
import type { PageId } from './pages';
import type { Notify } from './Toast';

/** The seven values a page hands over when a game starts; the root makes the running game of them. */
export type StartGame = (
  players: TablePlayerSetup[],
  startingLife: number,
  lobbyName: string,
  gameId: string,
  seed: number,
  engine: ActiveGame['engine'],
  leagueEligible: boolean,
) => void;

/** What the shell gives each of its pages. */
export interface ShellPageProps {
  user: UserProfile;
  /** The user's decks, as far as they are known. */
  decks: ListState<Deck>;
  revision: number;
  notify: Notify;
  refresh: () => void;
  openLobby: (lobby: Lobby) => void;
  goTo: (page: PageId) => void;
  onStartGame: StartGame;
  onUserUpdated: (user: UserProfile) => void;
  onSignOut: () => void;
}
