import { describe, expect, it } from 'vitest';
import type { Lobby, LobbySeat } from '../platform/records';
import { changeCreateForm, DEFAULT_CREATE_FORM, lobbySettingsOf } from './createLobbyForm';
import { canStartLobby, lobbyCodeInput, lobbySlots, neverStartsText, roomKicker } from './lobbyView';

const seat = (n: number, fields: Partial<LobbySeat> = {}): LobbySeat => ({
  id: `seat-${n}`,
  userId: `user-${n}`,
  displayName: `P${n}`,
  deckId: 'd',
  deckName: 'Deck',
  commander: 'C',
  ready: true,
  host: n === 1,
  bot: false,
  ...fields,
});
const lobbyWith = (fields: Partial<Lobby> = {}): Lobby => ({
  id: 'lobby-1',
  code: 'ABC123',
  name: 'Night',
  hostId: 'user-1',
  format: 'Commander',
  privacy: 'private',
  maxPlayers: 4,
  spectatorsAllowed: true,
  startingLife: 40,
  password: '',
  description: '',
  tags: [],
  status: 'waiting',
  players: [seat(1), seat(2), seat(3), seat(4)],
  messages: [],
  createdAt: 0,
  ...fields,
});

describe('canStartLobby', () => {
  it.each([
    { name: 'four Ready seats of a Commander lobby of 4', lobby: lobbyWith(), start: true },
    { name: 'three seats', lobby: lobbyWith({ players: [seat(1), seat(2), seat(3)] }), start: false },
    {
      name: 'a seat not Ready',
      lobby: lobbyWith({ players: [seat(1), seat(2), seat(3), seat(4, { ready: false })] }),
      start: false,
    },
    { name: 'another format', lobby: lobbyWith({ format: 'Modern' }), start: false },
    { name: 'a lobby of 3', lobby: lobbyWith({ maxPlayers: 3, players: [seat(1), seat(2), seat(3)] }), start: false },
  ])('$name: $start', ({ lobby, start }) => expect(canStartLobby(lobby)).toBe(start));
});

describe('neverStartsText', () => {
  it.each([
    { name: 'a Commander lobby of 4, however empty', lobby: lobbyWith({ players: [seat(1)] }), text: null },
    {
      name: 'a lobby of 2, though a table takes two',
      lobby: lobbyWith({ maxPlayers: 2 }),
      text: 'This lobby cannot start with 2 seats. Games start from a Commander lobby of four players.',
    },
    {
      name: 'a lobby of 3',
      lobby: lobbyWith({ maxPlayers: 3 }),
      text: 'This lobby cannot start with 3 seats. Games start from a Commander lobby of four players.',
    },
    {
      name: 'a lobby of 1',
      lobby: lobbyWith({ maxPlayers: 1 }),
      text: 'This lobby cannot start with 1 seat. Games start from a Commander lobby of four players.',
    },
    {
      name: 'another format',
      lobby: lobbyWith({ format: 'Modern' }),
      text: 'This lobby cannot start in the Modern format. Games start from a Commander lobby of four players.',
    },
    {
      name: 'both',
      lobby: lobbyWith({ format: 'Pauper', maxPlayers: 3 }),
      text: 'This lobby cannot start with 3 seats in the Pauper format. Games start from a Commander lobby of four players.',
    },
  ])('$name', ({ lobby, text }) => expect(neverStartsText(lobby)).toBe(text));
});

describe('room display', () => {
  it.each([
    { lobby: lobbyWith(), kicker: 'Tabletop · Unranked' },
    {
      lobby: lobbyWith({ engine: 'forge', players: [seat(1), seat(2, { bot: true })] }),
      kicker: 'Forge · Unranked with development players',
    },
    { lobby: lobbyWith({ engine: 'forge', leagueEligible: true }), kicker: 'Forge · League eligible' },
    { lobby: lobbyWith({ engine: 'forge' }), kicker: 'Forge · Four real players required for league' },
  ])('kicker $kicker', ({ lobby, kicker }) => expect(roomKicker(lobby)).toBe(kicker));

  it('shows the seats then empty places up to the maximum', () => {
    expect(lobbySlots(lobbyWith({ players: [seat(1)] })).map((s) => s?.id ?? null)).toEqual([
      'seat-1',
      null,
      null,
      null,
    ]);
  });
  it('upper-cases a typed code and keeps six characters', () => expect(lobbyCodeInput('ab12cdEF')).toBe('AB12CD'));
});

describe('create form', () => {
  it('choosing Commander again resets the seats to 4 and the life to 40', () => {
    let form = changeCreateForm(DEFAULT_CREATE_FORM, { format: 'Modern' });
    form = changeCreateForm(form, { maxPlayers: 2, startingLife: 20 });
    expect(changeCreateForm(form, { format: 'Commander' })).toMatchObject({ maxPlayers: 4, startingLife: 40 });
  });
  it('sends no engine without Forge, and fixes seats and life in Forge mode', () => {
    const form = changeCreateForm(DEFAULT_CREATE_FORM, { maxPlayers: 2, startingLife: 20 });
    expect(lobbySettingsOf(form, false)).not.toHaveProperty('engine');
    expect(lobbySettingsOf(form, false)).toMatchObject({ maxPlayers: 2, startingLife: 20 });
    expect(lobbySettingsOf(form, true)).toMatchObject({ engine: 'forge', maxPlayers: 4, startingLife: 40 });
    expect(lobbySettingsOf({ ...form, engine: 'tabletop' }, true)).toMatchObject({
      engine: 'tabletop',
      maxPlayers: 2,
      startingLife: 20,
    });
  });
});
