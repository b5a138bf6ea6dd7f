import { botLibrary } from '../../../platform/lobbyRules';
import type { ActiveGame } from '../../activeGame';
import type { TablePlayerSetup } from '../../types';

// Test-only games for the browser tests and the benchmark; never part of the application bundle.

const BOTS = [
  { name: 'Mira Vale', commander: 'Muldrotha, the Gravetide', accentColor: '#7aa2ff' },
  { name: 'Orin', commander: 'Isshin, Two Heavens as One', accentColor: '#ff8a7a' },
  { name: 'Nia', commander: 'Lathril, Blade of the Elves', accentColor: '#c2e07a' },
];

/** A local four-seat game: the player's green-blue deck against three bots with their basic lands. */
export function localFourSeatGame(): ActiveGame {
  const you: TablePlayerSetup = {
    id: 'local-you',
    name: 'You',
    avatar: 'YO',
    commander: 'Kenrith, the Returned King',
    commanderManaCost: '{4}{W}',
    manaColors: ['G', 'U'],
    cards: [
      { name: 'Forest', quantity: 34 },
      { name: 'Island', quantity: 30 },
      { name: 'Divination', quantity: 20, manaCost: '{2}{U}' },
      { name: 'Grizzly Bears', quantity: 15, manaCost: '{1}{G}' },
    ],
    local: true,
  };
  const bots: TablePlayerSetup[] = BOTS.map((bot, i) => ({
    id: `bot-${i + 1}`,
    name: bot.name,
    avatar: bot.name.slice(0, 2).toUpperCase(),
    accentColor: bot.accentColor,
    commander: bot.commander,
    cards: botLibrary(bot.commander),
    local: false,
  }));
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
