import { botLibrary } from '../../../platform/lobbyRules';
import type { ActiveGame } from '../../sync/activeGame';
import type { TablePlayerSetup } from '../../types';

// Test-only games for the browser tests and the benchmark; never part of the application bundle.

const BOTS = [
  { name: 'Mira Vale', commander: 'Muldrotha, the Gravetide', accentColor: '#7aa2ff' },
  { name: 'Orin', commander: 'Isshin, Two Heavens as One', accentColor: '#ff8a7a' },
  { name: 'Nia', commander: 'Lathril, Blade of the Elves', accentColor: '#c2e07a' },
];

const YOUR_DECK = [
  { name: 'Forest', quantity: 34 },
  { name: 'Island', quantity: 30 },
  { name: 'Divination', quantity: 20, manaCost: '{2}{U}' },
  { name: 'Grizzly Bears', quantity: 15, manaCost: '{1}{G}' },
];

function botSeats(count: number): TablePlayerSetup[] {
  return BOTS.slice(0, count).map((bot, i) => ({
    id: `bot-${i + 1}`,
    name: bot.name,
    avatar: bot.name.slice(0, 2).toUpperCase(),
    accentColor: bot.accentColor,
    commander: bot.commander,
    cards: botLibrary(bot.commander),
    local: false,
  }));
}

/** An online four-seat game of two signed-in users and two bots; `localId` is this page's user. */
export function onlineFourSeatGame(
  gameId: string,
  humans: { id: string; name: string }[],
  localId: string,
): ActiveGame {
  const people: TablePlayerSetup[] = humans.map((human) => ({
    id: human.id,
    name: human.name,
    avatar: human.name.slice(0, 2).toUpperCase(),
    commander: 'Kenrith, the Returned King',
    manaColors: ['G', 'U'],
    cards: YOUR_DECK,
    local: human.id === localId,
  }));
  return {
    players: [...people, ...botSeats(4 - people.length)],
    startingLife: 40,
    lobbyName: 'Harness table',
    gameId,
    seed: 11,
    engine: 'tabletop',
    leagueEligible: false,
  };
}

/** A local two-seat game against one bot, as a draft duel draws it. */
export function localTwoSeatGame(): ActiveGame {
  const four = localFourSeatGame();
  return { ...four, players: [four.players[0], four.players[3]] };
}

/** A local four-seat game: the player's green-blue deck against three bots with their basic lands. */
export function localFourSeatGame(): ActiveGame {
  const you: TablePlayerSetup = {
    id: 'local-you',
    name: 'You',
    avatar: 'YO',
    commander: 'Kenrith, the Returned King',
    commanderManaCost: '{4}{W}',
    manaColors: ['G', 'U'],
    cards: YOUR_DECK,
    local: true,
  };
  const bots = botSeats(3);
  return {
    players: [bots[0], bots[1], bots[2], you],
    startingLife: 40,
    lobbyName: 'Harness table',
    gameId: '',
    seed: 7,
    engine: 'tabletop',
    leagueEligible: false,
  };
}
