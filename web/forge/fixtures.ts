import type { ForgeCard, ForgeGameView, ForgeSeat, ForgeTableSeat } from './types';

export const SEATS: ForgeTableSeat[] = [
  { id: 'u-ann', name: 'Ann', local: true },
  { id: 'u-bo', name: 'Bo' },
];

export const card = (id: string, name: string, extra: Partial<ForgeCard> = {}): ForgeCard => ({
  id,
  name,
  tapped: false,
  power: null,
  toughness: null,
  counters: {},
  chosenColors: [],
  protection: [],
  ...extra,
});

export const seat = (
  id: string,
  forgeId: string,
  battlefield: ForgeCard[] = [],
  extra: Partial<ForgeSeat> = {},
): ForgeSeat => ({
  id,
  forgeId,
  life: 40,
  counters: {},
  mana: {},
  handCount: 7,
  libraryCount: 90,
  graveyard: [],
  exile: [],
  command: [],
  commanders: [],
  battlefield,
  commanderDamage: [],
  ...extra,
});

/** A playing view where Ann (forge id 1) must decide, Bo is forge id 2. */
export function viewWith(extra: Partial<ForgeGameView> = {}): ForgeGameView {
  return {
    status: 'playing',
    prompt: 'p1',
    type: 'priority',
    seat: 'u-ann',
    pending: false,
    activeSeat: 'u-ann',
    turn: 5,
    phase: 'MAIN1',
    choices: ['pass'],
    labels: {},
    instruction: '',
    selection: [],
    players: [
      seat('u-ann', '1', [card('10', 'Grizzly Bears', { power: 2, toughness: 2 }), card('11', 'Forest')]),
      seat('u-bo', '2', [card('40', 'Serra Angel', { power: 4, toughness: 4 }), card('41', 'Island')]),
    ],
    hand: [card('20', 'Lightning Bolt'), card('21', 'Mountain')],
    stack: [],
    combat: [],
    ...extra,
  };
}
