/**
 * Readers of lobbies, their seats, messages and settings, and of the decks a seat copies. The same
 * settings rules read a stored or answered lobby (mending what is unreadable) and check what a
 * host or a player sends (refusing what is not valid, with the field's name).
 */
import type {
  Deck,
  DeckEntry,
  Lobby,
  LobbyFormat,
  LobbyMessage,
  LobbySeat,
  LobbySettings,
  LobbySettingsPatch,
} from '../records';
import {
  COUNT,
  fieldsOf,
  ignoredNote,
  inRange,
  isRecord,
  LATEST_TIME,
  TIME,
  UINT32,
  type NumberRange,
  type ReadNote,
} from './fields';
import { readAnswerList } from './answers';
import { withoutUndefined } from './users';

export const LOBBY_FORMATS: readonly LobbyFormat[] = [
  'Commander',
  'Standard',
  'Modern',
  'Legacy',
  'Vintage',
  'Pauper',
  'Custom',
];
const PRIVACIES = ['private', 'public'] as const;
const STATUSES = ['waiting', 'in-game'] as const;
const ENGINES = ['forge', 'tabletop'] as const;
const SEATS: NumberRange = { min: 2, max: 4 };
const LIFE: NumberRange = { min: 1, max: 9999 };
const BRACKET: NumberRange = { min: 1, max: 5 };

interface SettingRule {
  ok(value: unknown): boolean;
  /** What a stored or answered lobby shows when the field is unreadable. */
  empty: unknown;
}
const isText = (value: unknown) => typeof value === 'string';
const isWord = (words: readonly string[]) => (value: unknown) => typeof value === 'string' && words.includes(value);
const isNumber = (range: NumberRange) => (value: unknown) => inRange(value, range);

/** Each setting's kind and empty value, in the order the create call sends them. */
const SETTING_RULES: { [K in keyof LobbySettings]-?: SettingRule } = {
  name: { ok: isText, empty: '' },
  format: { ok: isWord(LOBBY_FORMATS), empty: 'Commander' },
  // An unreadable privacy never makes a lobby public.
  privacy: { ok: isWord(PRIVACIES), empty: 'private' },
  maxPlayers: { ok: isNumber(SEATS), empty: 4 },
  spectatorsAllowed: { ok: (value) => typeof value === 'boolean', empty: false },
  startingLife: { ok: isNumber(LIFE), empty: 40 },
  password: { ok: isText, empty: '' },
  description: { ok: isText, empty: '' },
  bracket: { ok: isNumber(BRACKET), empty: 3 },
  engine: { ok: isWord(ENGINES), empty: undefined },
};

/** The settings fields in the order of the create call's body. */
export const LOBBY_SETTING_FIELDS = Object.keys(SETTING_RULES) as Array<keyof LobbySettings>;
/** What a host's patch may change: every setting but the engine. */
export const LOBBY_PATCH_FIELDS = LOBBY_SETTING_FIELDS.filter((field) => field !== 'engine') as Array<
  keyof LobbySettingsPatch
>;

/** The text a refused lobby action or settings value gives, naming the field. */
export const invalidFieldText = (field: string) => `Lobby field "${field}" is not valid.`;

/** A refusal of a lobby action's field. */
export class InvalidLobbyFieldError extends Error {
  constructor(readonly field: string) {
    super(invalidFieldText(field));
  }
}

/** Settings as sent: every field of its kind, or the whole value refused with the first bad field's name. */
export function checkLobbySettings(value: unknown): LobbySettings {
  if (!isRecord(value)) throw new InvalidLobbyFieldError('settings');
  const settings: Record<string, unknown> = {};
  for (const field of LOBBY_SETTING_FIELDS) {
    const given = Object.hasOwn(value, field) ? value[field] : undefined;
    if (field === 'engine' && given === undefined) continue;
    if (!SETTING_RULES[field].ok(given)) throw new InvalidLobbyFieldError(field);
    settings[field] = given;
  }
  return settings as unknown as LobbySettings;
}

/** A host's settings patch: the known fields it carries, each of its kind; other keys are dropped. */
export function checkSettingsPatch(value: unknown): LobbySettingsPatch {
  if (!isRecord(value)) throw new InvalidLobbyFieldError('patch');
  const patch: Record<string, unknown> = {};
  for (const field of LOBBY_PATCH_FIELDS) {
    if (!Object.hasOwn(value, field)) continue;
    if (!SETTING_RULES[field].ok(value[field])) throw new InvalidLobbyFieldError(`patch.${field}`);
    patch[field] = value[field];
  }
  return patch as LobbySettingsPatch;
}

/** The settings of a stored or answered lobby; an unreadable field takes its empty value. */
function readSettings(
  record: Record<string, unknown>,
  note: ReadNote,
): Omit<LobbySettings, 'bracket'> & { bracket?: number } {
  const settings: Record<string, unknown> = {};
  for (const field of LOBBY_SETTING_FIELDS) {
    const present = Object.hasOwn(record, field) && record[field] !== undefined;
    const optional = field === 'bracket' || field === 'engine';
    if (present && SETTING_RULES[field].ok(record[field])) settings[field] = record[field];
    else {
      if (present) note.damaged = true;
      if (!optional) settings[field] = SETTING_RULES[field].empty;
    }
  }
  return settings as unknown as LobbySettings;
}

/** A deck entry: a text name and a whole, non-negative quantity, or left out. */
export function readDeckEntry(value: unknown, note: ReadNote = ignoredNote()): DeckEntry | undefined {
  if (!isRecord(value) || typeof value.name !== 'string' || !inRange(value.quantity, COUNT)) return undefined;
  const f = fieldsOf(value, note);
  return withoutUndefined({ name: value.name, quantity: value.quantity, manaCost: f.optText('manaCost') });
}

/** A stored deck, or undefined without a text id and owner. */
export function readDeck(value: unknown, note: ReadNote = ignoredNote()): Deck | undefined {
  if (!isRecord(value) || typeof value.id !== 'string' || typeof value.ownerId !== 'string') return undefined;
  const f = fieldsOf(value, note);
  return {
    id: value.id,
    ownerId: value.ownerId,
    name: f.text('name'),
    format: 'Commander',
    commander: f.text('commander'),
    cards: f.list('cards', readDeckEntry),
    updatedAt: f.number('updatedAt', TIME, 0),
  };
}

/**
 * The deck of a "deck" lobby action: its id, name, commander and entries must each be of their
 * kind, else the action is refused naming the field. The other fields of a deck are read as stored.
 */
export function checkActionDeck(value: unknown): Deck {
  if (!isRecord(value)) throw new InvalidLobbyFieldError('deck');
  for (const field of ['id', 'name', 'commander'] as const) {
    if (typeof value[field] !== 'string') throw new InvalidLobbyFieldError(`deck.${field}`);
  }
  const cards = value.cards;
  if (!Array.isArray(cards) || !cards.every((entry) => readDeckEntry(entry) !== undefined)) {
    throw new InvalidLobbyFieldError('deck.cards');
  }
  const f = fieldsOf(value, ignoredNote());
  return {
    id: value.id as string,
    ownerId: f.text('ownerId'),
    name: value.name as string,
    format: 'Commander',
    commander: value.commander as string,
    cards: cards.map((entry) => readDeckEntry(entry)!),
    updatedAt: f.number('updatedAt', TIME, 0),
  };
}

/** A seat, or undefined without a text id and user id (it could not be kicked or matched). */
export function readLobbySeat(value: unknown, note: ReadNote = ignoredNote()): LobbySeat | undefined {
  if (!isRecord(value) || typeof value.id !== 'string' || typeof value.userId !== 'string') return undefined;
  const f = fieldsOf(value, note);
  return withoutUndefined({
    id: value.id,
    userId: value.userId,
    username: f.optText('username'),
    displayName: f.optText('displayName'),
    avatar: f.optText('avatar'),
    avatarImage: f.optText('avatarImage'),
    accentColor: f.optText('accentColor'),
    xp: f.optNumber('xp', COUNT),
    level: f.optNumber('level', COUNT),
    gamesPlayed: f.optNumber('gamesPlayed', COUNT),
    gamesWon: f.optNumber('gamesWon', COUNT),
    honor: f.optNumber('honor', COUNT),
    badge: f.optText('badge'),
    deckId: f.textOrNull('deckId'),
    deckName: f.textOrNull('deckName'),
    commander: f.textOrNull('commander'),
    cards: f.optList('cards', readDeckEntry),
    ready: f.flag('ready'),
    host: f.flag('host'),
    bot: f.flag('bot'),
    deckIssue: f.optText('deckIssue'),
  });
}

/** A chat message, or undefined without a text id. */
export function readLobbyMessage(value: unknown, note: ReadNote = ignoredNote()): LobbyMessage | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const f = fieldsOf(value, note);
  return { id: value.id, author: f.text('author'), text: f.text('text'), createdAt: f.number('createdAt', TIME, 0) };
}

/**
 * A lobby, or undefined without a text id. Its stamps are what expiry reads: an activity time that
 * cannot be read, and a creation time that cannot be read or is missing, read as `LATEST_TIME`, so
 * the store's load restamps the lobby with the present instead of removing a game in play.
 */
export function readLobby(value: unknown, note: ReadNote = ignoredNote()): Lobby | undefined {
  if (!isRecord(value) || typeof value.id !== 'string') return undefined;
  const f = fieldsOf(value, note);
  return withoutUndefined({
    id: value.id,
    code: f.text('code'),
    hostId: f.text('hostId'),
    ...readSettings(value, note),
    tags: f.texts('tags'),
    status: f.oneOf('status', STATUSES, 'waiting'),
    players: f.list('players', readLobbySeat),
    messages: f.list('messages', readLobbyMessage),
    createdAt: f.optStamp('createdAt') ?? LATEST_TIME,
    lastActivityAt: f.optStamp('lastActivityAt'),
    gameSeed: f.optNumber('gameSeed', UINT32),
    leagueEligible: f.optFlag('leagueEligible'),
    interrupted: f.optFlag('interrupted'),
  });
}

/** The readable lobbies of an answer that should be a list of them; undefined when it is not that list. */
export const readLobbies = (value: unknown): Lobby[] | undefined => readAnswerList(value, readLobby);

/** The body of the create call: exactly the settings fields, in their order. */
export function settingsBody(settings: LobbySettings): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const field of LOBBY_SETTING_FIELDS) body[field] = settings[field];
  return body;
}

/**
 * The fields of a lobby action, checked before they are sent or applied: each field the action
 * uses must be of its kind, else the action is refused naming it. Fields an action does not use
 * are passed on as given for the services to judge.
 */
export function checkLobbyActionFields(action: string, fields: unknown): Record<string, unknown> {
  if (fields === undefined) fields = {};
  if (!isRecord(fields)) throw new InvalidLobbyFieldError('fields');
  const checked: Record<string, unknown> = { ...fields };
  const text = (field: string, required: boolean) => {
    const value = checked[field];
    if (value === undefined && !required) return;
    if (typeof value !== 'string') throw new InvalidLobbyFieldError(field);
  };
  for (const field of ['userId', 'hostId', 'password', 'author']) text(field, false);
  switch (action) {
    case 'deck':
      checked.deck = checkActionDeck(checked.deck);
      break;
    case 'ready':
      if (typeof checked.ready !== 'boolean') throw new InvalidLobbyFieldError('ready');
      break;
    case 'message':
      text('text', true);
      break;
    case 'settings':
      checked.patch = checkSettingsPatch(checked.patch);
      break;
    case 'kick':
      text('playerId', true);
      break;
  }
  return checked;
}
