import { describe, expect, it } from 'vitest';
import type { Lobby } from '../platform/records';
import { forgeTableRow, lobbyLine, onlineFriends, recentDecks, seatsLine } from './homeRows';

const lobby = (fields: Partial<Lobby>): Lobby => ({
  id: 'l1',
  code: 'ABC123',
  name: 'Pod',
  hostId: 'host',
  format: 'Commander',
  privacy: 'public',
  maxPlayers: 4,
  spectatorsAllowed: true,
  startingLife: 40,
  password: '',
  description: '',
  tags: [],
  status: 'in-game',
  players: [],
  messages: [],
  createdAt: 0,
  ...fields,
});

describe('Forge table rows', () => {
  it.each([
    {
      name: 'interrupted, somebody else hosts',
      fields: { interrupted: true },
      user: 'me',
      reopening: false,
      row: { subtitle: 'Interrupted · No result', action: 'wait', label: 'Waiting for host' },
    },
    {
      name: 'interrupted, I host',
      fields: { interrupted: true, hostId: 'me' },
      user: 'me',
      reopening: false,
      row: { subtitle: 'Interrupted · No result', action: 'reopen', label: 'Reopen lobby' },
    },
    {
      name: 'interrupted, I host, reopen running',
      fields: { interrupted: true, hostId: 'me' },
      user: 'me',
      reopening: true,
      row: { subtitle: 'Interrupted · No result', action: 'reopen', label: 'Reopening…' },
    },
    {
      name: 'reopened and waiting',
      fields: { status: 'waiting' },
      user: 'me',
      reopening: false,
      row: { subtitle: 'Lobby reopened · Ready up for a new game', action: 'rejoin', label: 'Rejoin lobby' },
    },
    {
      name: 'running, league eligible',
      fields: { leagueEligible: true },
      user: 'me',
      reopening: false,
      row: { subtitle: 'Commander · League', action: 'resume', label: 'Resume game' },
    },
    {
      name: 'running, unranked',
      fields: {},
      user: 'me',
      reopening: false,
      row: { subtitle: 'Commander · Unranked', action: 'resume', label: 'Resume game' },
    },
  ])('$name', ({ fields, user, reopening, row }) => {
    expect(forgeTableRow(lobby(fields as Partial<Lobby>), user, reopening)).toEqual(row);
  });
});

describe('public lobby rows', () => {
  it.each([
    { name: 'missing bracket reads 3', fields: {}, line: 'Commander · Bracket 3' },
    {
      name: 'the bracket tag is not repeated',
      fields: { bracket: 2, tags: ['Bracket 2', 'Casual', 'Voice'] },
      line: 'Commander · Bracket 2 · Casual · Voice',
    },
  ])('$name', ({ fields, line }) => {
    expect(lobbyLine(lobby(fields))).toBe(line);
  });

  it('shows the seats as count and maximum', () => {
    expect(seatsLine(lobby({ players: [{} as never, {} as never], maxPlayers: 4 }))).toBe('2/4');
  });
});

describe('home lists', () => {
  it('lists online and in-game friends, not offline ones', () => {
    const people = [
      { id: 'a', presence: 'online' },
      { id: 'b', presence: 'in-game' },
      { id: 'c', presence: 'offline' },
      { id: 'd' },
    ];
    expect(onlineFriends(people).map((p) => p.id)).toEqual(['a', 'b', 'd']);
  });

  it('shows the last three decks, the last stored first', () => {
    expect(recentDecks([1, 2, 3, 4, 5])).toEqual([5, 4, 3]);
    expect(recentDecks([])).toEqual([]);
  });
});
