import { describe, expect, it } from 'vitest';
import type { LobbySettings } from '../records';
import { HOSTILE_VALUES, MARKUP } from '../testing/hostile';
import {
  checkLobbyActionFields,
  checkLobbySettings,
  LATEST_TIME,
  readDeck,
  readDeckEntry,
  readDraftListRow,
  readDraftMatch,
  readDraftPlayer,
  readDraftPlayerSummary,
  readDraftSession,
  readDraftView,
  readFriendship,
  readLeagueRank,
  readLobby,
  readLobbyInvite,
  readLobbyMessage,
  readLobbySeat,
  readUserAccount,
  readUserProfile,
  type ReadNote,
} from '.';

const entry = { name: 'Sol Ring', quantity: 1 };
const seat = {
  id: 'seat-1',
  userId: 'user-1',
  username: 'ann',
  displayName: 'Ann',
  avatar: 'AN',
  avatarImage: 'data:image/png;base64,AA',
  accentColor: '#62e6bb',
  xp: 150,
  level: 2,
  gamesPlayed: 3,
  gamesWon: 1,
  honor: 2,
  badge: 'PIONEER',
  deckId: 'deck-1',
  deckName: 'Elves',
  commander: 'Ezuri',
  cards: [entry],
  ready: true,
  host: true,
  bot: false,
  deckIssue: 'Too few cards.',
};
const message = { id: 'message-1', author: 'Ann', text: 'Hello', createdAt: 5 };
const lobby = {
  id: 'lobby-1',
  code: 'ABC123',
  name: 'Table',
  hostId: 'user-1',
  format: 'Modern',
  privacy: 'public',
  maxPlayers: 3,
  spectatorsAllowed: true,
  startingLife: 20,
  password: 'pw',
  description: 'Casual',
  bracket: 2,
  tags: ['Constructed'],
  status: 'waiting',
  players: [seat],
  messages: [message],
  createdAt: 1,
  lastActivityAt: 2,
  gameSeed: 9,
  engine: 'forge',
  leagueEligible: true,
  interrupted: false,
};
const rank = { tier: 'Gold', remainingGames: 0, nextTier: 'Platinum', pointsToNext: 40 };
const user = {
  id: 'user-1',
  email: 'ann@x.io',
  username: 'ann',
  displayName: 'Ann',
  avatar: 'AN',
  avatarImage: 'data:image/png;base64,AA',
  accentColor: '#62e6bb',
  bio: 'Hi',
  theme: 'light',
  presence: 'in-game',
  xp: 150,
  level: 2,
  gamesPlayed: 3,
  gamesWon: 1,
  honor: 2,
  badge: 'OWNER',
  twoFactorEnabled: true,
  leaguePoints: 30,
  leagueRank: rank,
  leaguePosition: 4,
  verifiedWins: 1,
  verifiedGames: 3,
};
const player = {
  id: 'user-1',
  name: 'Ann',
  avatar: 'AN',
  bot: false,
  pool: ['Sol Ring'],
  deck: ['Sol Ring'],
  ready: true,
};
const match = {
  id: 'D1-r1-m0',
  round: 1,
  players: ['user-1', 'bot-1'],
  votes: { 'user-1': 'user-1' },
  winnerId: null,
  seed: 4,
  gameNumber: 1,
  decks: { 'user-1': ['Sol Ring'] },
};
const draftShared = {
  id: 'D1',
  name: 'Night',
  hostId: 'user-1',
  size: 2,
  engine: 'tabletop',
  phase: 'playing',
  round: 3,
  pick: 0,
  revision: 8,
  championId: null,
};
const draftView = {
  ...draftShared,
  players: [{ id: 'user-1', name: 'Ann', avatar: 'AN', bot: false, ready: true, poolCount: 45 }],
  matches: [match],
  me: player,
  pack: ['Island'],
  locked: false,
  waitingFor: ['Ann'],
};
const { decks: _decks, ...sessionMatch } = match;
const session = {
  ...draftShared,
  seed: 3,
  players: [player],
  stock: ['Island'],
  packs: [['Forest']],
  pending: { 'user-1': 'Forest' },
  matches: [sessionMatch],
  lastActivityAt: 10,
};

interface ReaderCase {
  kind: string;
  read: (value: unknown, note: ReadNote) => unknown;
  valid: Record<string, unknown>;
  /** Fields without which the record cannot be shown: it is left out instead. */
  required: string[];
  /** Fields whose empty value is null. */
  nullable?: string[];
}

const READERS: ReaderCase[] = [
  { kind: 'lobby', read: readLobby, valid: lobby, required: ['id'] },
  {
    kind: 'lobby seat',
    read: readLobbySeat,
    valid: seat,
    required: ['id', 'userId'],
    nullable: ['deckId', 'deckName', 'commander'],
  },
  { kind: 'lobby message', read: readLobbyMessage, valid: message, required: ['id'] },
  {
    kind: 'deck',
    read: readDeck,
    valid: {
      id: 'deck-1',
      ownerId: 'user-1',
      name: 'Elves',
      format: 'Commander',
      commander: 'Ezuri',
      cards: [entry],
      updatedAt: 3,
    },
    required: ['id', 'ownerId'],
  },
  { kind: 'deck entry', read: readDeckEntry, valid: { ...entry, manaCost: '{1}' }, required: ['name', 'quantity'] },
  { kind: 'user', read: readUserProfile, valid: user, required: ['id'] },
  {
    kind: 'account',
    read: readUserAccount,
    valid: { ...user, passwordHash: 'remote', createdAt: 1 },
    required: ['id'],
  },
  { kind: 'league rank', read: readLeagueRank, valid: rank, required: [] },
  {
    kind: 'friendship',
    read: readFriendship,
    valid: { id: 'friend-1', fromId: 'a', toId: 'b', status: 'accepted' },
    required: ['id', 'fromId', 'toId', 'status'],
  },
  {
    kind: 'invite',
    read: readLobbyInvite,
    valid: { id: 'invite-1', lobbyId: 'l', fromId: 'a', toId: 'b', createdAt: 1 },
    required: ['id', 'lobbyId', 'fromId', 'toId'],
  },
  { kind: 'draft view', read: readDraftView, valid: draftView, required: ['id'], nullable: ['championId'] },
  { kind: 'draft session', read: readDraftSession, valid: session, required: ['id'], nullable: ['championId'] },
  { kind: 'draft player', read: readDraftPlayer, valid: player, required: ['id'] },
  { kind: 'draft player summary', read: readDraftPlayerSummary, valid: draftView.players[0], required: ['id'] },
  { kind: 'draft match', read: readDraftMatch, valid: match, required: ['id', 'players'], nullable: ['winnerId'] },
  {
    kind: 'draft menu row',
    read: readDraftListRow,
    valid: { id: 'D1', name: 'Night', phase: 'building' },
    required: ['id'],
  },
];

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
const kindOf = (value: unknown) => (value === null ? 'null' : Array.isArray(value) ? 'list' : typeof value);

describe('record readers', () => {
  it.each(READERS)('read a sound $kind unchanged', ({ read, valid }) => {
    const note = { damaged: false };
    expect(JSON.parse(JSON.stringify(read(valid, note)))).toEqual(valid);
    expect(note.damaged).toBe(false);
  });

  it.each(READERS)('leave out a $kind that is not a record', ({ read }) => {
    for (const { value } of HOSTILE_VALUES)
      if (kindOf(value) !== 'object') expect(read(value, { damaged: false })).toBeUndefined();
  });

  const rows = READERS.flatMap((reader) =>
    HOSTILE_VALUES.map((hostile) => ({ ...reader, hostile: hostile.name, value: hostile.value })),
  );
  it.each(rows)(
    'read a $kind with every field in turn as $hostile: the field of its kind, the rest as it was',
    ({ read, valid, required, nullable = [], value }) => {
      const sound = read(valid, { damaged: false }) as Record<string, unknown>;
      for (const field of Object.keys(valid)) {
        const note = { damaged: false };
        const got = read({ ...valid, [field]: value }, note) as Record<string, unknown> | undefined;
        if (required.includes(field)) {
          // Without it the record is left out; a record that is kept has it of its kind.
          if (got !== undefined) expect(kindOf(got[field]), field).toBe(kindOf(sound[field]));
          continue;
        }
        expect(got, field).toBeDefined();
        for (const other of Object.keys(sound))
          if (other !== field) expect(got![other], `${field} → ${other}`).toEqual(sound[other]);
        const kept = got![field];
        const allowed = [kindOf(sound[field]), 'undefined', ...(nullable.includes(field) ? ['null', 'string'] : [])];
        expect(allowed, `${field} read as ${kindOf(kept)}`).toContain(kindOf(kept));
        // Whatever was mended is noted, so the local store keeps the original text. (A record in a
        // record's place is read as one; fields a reader does not know are not damage.)
        const readAsRecord = kindOf(value) === 'object' && kindOf(kept) === 'object';
        if (!same(kept, sound[field]) && !same(kept, value) && !readAsRecord) expect(note.damaged, field).toBe(true);
      }
    },
  );

  it('keeps markup in a text as the text it is', () => {
    expect(readLobby({ ...lobby, name: MARKUP })?.name).toBe(MARKUP);
    expect(readDraftPlayer({ ...player, name: MARKUP })?.name).toBe(MARKUP);
  });

  // A stamp that cannot be read is ahead of any clock, so the store's load restamps it with the present.
  it.each([
    { name: 'an unreadable activity time', fields: { lastActivityAt: 'yesterday' }, at: LATEST_TIME },
    { name: 'a null activity time', fields: { lastActivityAt: null }, at: LATEST_TIME },
    { name: 'an activity time past any date', fields: { lastActivityAt: 9e15 }, at: LATEST_TIME },
    { name: 'an infinite activity time', fields: { lastActivityAt: Infinity }, at: LATEST_TIME },
    { name: 'no activity time', fields: { lastActivityAt: undefined }, at: undefined },
  ])('read a lobby and a draft with $name', ({ fields, at }) => {
    expect(readLobby({ ...lobby, ...fields })?.lastActivityAt).toBe(at);
    expect(readDraftSession({ ...session, ...fields })?.lastActivityAt).toBe(at);
  });
});

describe('lobby settings and actions', () => {
  const settings: LobbySettings = {
    name: 'Table',
    format: 'Commander',
    privacy: 'private',
    maxPlayers: 4,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: '',
    bracket: 3,
  };

  it.each([
    { field: 'name', value: { text: 'x' } },
    { field: 'format', value: 'Chess' },
    { field: 'privacy', value: 'everyone' },
    { field: 'maxPlayers', value: 'many' },
    { field: 'maxPlayers', value: 9 },
    { field: 'spectatorsAllowed', value: 'yes' },
    { field: 'startingLife', value: Number.NaN },
    { field: 'bracket', value: 2.5 },
    { field: 'engine', value: ['forge'] },
  ])('refuse settings whose $field is $value, naming it', ({ field, value }) => {
    expect(() => checkLobbySettings({ ...settings, [field]: value })).toThrow(`Lobby field "${field}" is not valid.`);
  });

  it.each([
    { action: 'settings', fields: { patch: { name: { text: 'x' } } }, field: 'patch.name' },
    { action: 'settings', fields: { patch: { maxPlayers: 'many' } }, field: 'patch.maxPlayers' },
    { action: 'settings', fields: { patch: 'name' }, field: 'patch' },
    {
      action: 'deck',
      fields: { deck: { id: 'd', name: { text: 'x' }, commander: 'c', cards: [] } },
      field: 'deck.name',
    },
    { action: 'deck', fields: { deck: { id: 'd', name: 'n', commander: ['c'], cards: [] } }, field: 'deck.commander' },
    {
      action: 'deck',
      fields: { deck: { id: 'd', name: 'n', commander: 'c', cards: [{ name: 'x', quantity: '2' }] } },
      field: 'deck.cards',
    },
    { action: 'deck', fields: { deck: null }, field: 'deck' },
    { action: 'ready', fields: { ready: 'true' }, field: 'ready' },
    { action: 'message', fields: { text: 42 }, field: 'text' },
    { action: 'kick', fields: { playerId: null }, field: 'playerId' },
    { action: 'join', fields: { password: 1234 }, field: 'password' },
    { action: 'start', fields: { hostId: {} }, field: 'hostId' },
  ])('refuse the $action action whose $field is of the wrong kind', ({ action, fields, field }) => {
    expect(() => checkLobbyActionFields(action, fields)).toThrow(`Lobby field "${field}" is not valid.`);
  });

  it('passes a sound patch on with only the fields a host may change', () => {
    expect(
      checkLobbyActionFields('settings', { hostId: 'h', patch: { name: 'New', engine: 'forge', players: [] } }),
    ).toEqual({ hostId: 'h', patch: { name: 'New' } });
  });
});
