/**
 * The reader of a saved local table. A save is read against the fresh table of the seats it is
 * opened with: it belongs to them only with the same seat order and local seat. Every player,
 * card, arrow, stack item and log entry is checked; what the views and the reducer need to be
 * whole (a seat's player, its life, a card's id, owner, name and zone) makes the save unusable
 * when it is damaged, and everything else is mended to the value a new table or the reducer would
 * give it. A field that is absent (a save from a build with one field fewer) takes that value too.
 */
import { fieldsOf, inRange, isRecord, type NumberRange, type ReadNote } from '../../platform/readers';
import { isUsableId } from '../fields';
import { cardPalette } from '../palette';
import {
  MANA_COLORS,
  ZONES,
  type ArrowEnd,
  type CardMap,
  type LogEntry,
  type ManaColor,
  type ManaPool,
  type StackItem,
  type TableArrow,
  type TableCard,
  type TablePlayer,
  type TableState,
} from '../types';

/** Any finite number: positions, orders, life and modifiers are not bounded by the reducer. */
const FINITE: NumberRange = { fraction: true };
/** Counters and pools: finite and never below 0. */
const NOT_NEGATIVE: NumberRange = { min: 0, fraction: true };
/** Ids and turn numbers that count from 1. */
const FROM_ONE: NumberRange = { min: 1, max: Number.MAX_SAFE_INTEGER };
const WHOLE: NumberRange = { min: Number.MIN_SAFE_INTEGER, max: Number.MAX_SAFE_INTEGER };
/** Only the last log entries stay. */
const LOG_LENGTH = 80;

const STACK_KINDS = ['spell', 'trigger'] as const;

/** Why a save cannot be used: thrown inside the reader, caught once at its top. */
class Unusable extends Error {}

const isText = (value: unknown): value is string => typeof value === 'string';

/**
 * The saved table, mended where it had to be, or undefined when it belongs to another seating or
 * cannot be used. Both a mend and an unusable save mark the note, so the stored text is kept
 * before anything is written over it.
 */
export function readSavedTable(value: unknown, fresh: TableState, note: ReadNote): TableState | undefined {
  try {
    return readTable(value, fresh, note);
  } catch (error) {
    if (!(error instanceof Unusable)) throw error;
    note.damaged = true;
    return undefined;
  }
}

function readTable(value: unknown, fresh: TableState, note: ReadNote): TableState {
  if (!isRecord(value)) throw new Unusable();
  const f = fieldsOf(value, note);
  const order = f.raw('playerOrder');
  const sameSeats =
    Array.isArray(order) &&
    order.length === fresh.playerOrder.length &&
    order.every((id, i) => id === fresh.playerOrder[i]) &&
    f.raw('localPlayerId') === fresh.localPlayerId;
  if (!sameSeats) throw new Unusable();

  const players = readPlayers(f.raw('players'), fresh, note);
  const cards = readCards(f.raw('cards'), players, note);
  const isPlayer = (id: unknown): id is string => isText(id) && Object.hasOwn(players, id);
  const isCard = (id: unknown): id is string => isText(id) && Object.hasOwn(cards, id);

  const active = f.raw('activePlayerId');
  const activePlayerId = isPlayer(active) ? active : mend(note, fresh.activePlayerId, f.has('activePlayerId'));
  const selected = f.raw('selectedCardId');
  const selectedCardId = selected === null || isCard(selected) ? selected : mend(note, null, f.has('selectedCardId'));

  const resolutionStack = f.list('resolutionStack', (item, itemNote) => readStackItem(item, isPlayer, itemNote));
  const priority = f.raw('priorityPlayerId');
  let priorityPlayerId: string | null = null;
  if (resolutionStack.length > 0) {
    priorityPlayerId = isPlayer(priority) ? priority : mend(note, activePlayerId, true);
  } else if (priority !== null) priorityPlayerId = mend(note, null, f.has('priorityPlayerId'));
  const topItemId = resolutionStack.reduce((top, item) => Math.max(top, item.id), 0);

  let log = f.list('log', (item) => readLogEntry(item));
  if (log.length > LOG_LENGTH) log = mend(note, log.slice(-LOG_LENGTH), true);
  const lastLogId = log.reduce((top, entry) => Math.max(top, entry.id), 0);

  return {
    localPlayerId: fresh.localPlayerId,
    playerOrder: [...fresh.playerOrder],
    activePlayerId,
    turn: f.number('turn', FROM_ONE, 1),
    phase: f.text('phase', 'untap'),
    players,
    cards,
    arrows: f.list('arrows', (item) => readArrow(item, isPlayer, isCard)),
    selectedCardId,
    resolutionStack,
    priorityPlayerId,
    priorityPasses: f.number('priorityPasses', { min: 0, max: Number.MAX_SAFE_INTEGER }, 0),
    nextResolutionId: atLeast(f.number('nextResolutionId', FROM_ONE, topItemId + 1), topItemId + 1, note),
    assistanceEnabled: f.flag('assistanceEnabled', true),
    log,
    nextLogId: atLeast(f.number('nextLogId', FROM_ONE, lastLogId + 1), lastLogId + 1, note),
  };
}

/** The value a damaged field is mended to; only a field that was there counts as damage. */
function mend<T>(note: ReadNote, value: T, present: boolean): T {
  if (present) note.damaged = true;
  return value;
}

/** A counter that must stay above every id handed out so far. */
function atLeast(value: number, least: number, note: ReadNote): number {
  return value >= least ? value : mend(note, least, true);
}

/** One player per seat, under the seat's id, in seat order; a seat without its player makes the save unusable. */
function readPlayers(value: unknown, fresh: TableState, note: ReadNote): Record<string, TablePlayer> {
  if (!isRecord(value)) throw new Unusable();
  const entries = fresh.playerOrder.map((id) => {
    const stored = Object.hasOwn(value, id) ? value[id] : undefined;
    return [id, readPlayer(stored, fresh.players[id], fresh.playerOrder, note)] as const;
  });
  if (Object.keys(value).length !== entries.length) note.damaged = true;
  return Object.fromEntries(entries);
}

function readPlayer(value: unknown, start: TablePlayer, seats: readonly string[], note: ReadNote): TablePlayer {
  if (!isRecord(value) || value.id !== start.id) throw new Unusable();
  const f = fieldsOf(value, note);
  const life = f.raw('life');
  if (!inRange(life, FINITE)) throw new Unusable();
  const others = seats.filter((id) => id !== start.id);
  const damage = f.raw('commanderDamage');
  if (f.has('commanderDamage') && !isRecord(damage)) note.damaged = true;
  const avatarImage = f.optText('avatarImage');
  const accentColor = f.optText('accentColor');
  return {
    id: start.id,
    name: f.text('name', start.name),
    avatar: f.text('avatar', start.avatar),
    ...(avatarImage !== undefined ? { avatarImage } : {}),
    ...(accentColor !== undefined ? { accentColor } : {}),
    commanderCardId: f.text('commanderCardId', start.commanderCardId),
    life,
    poison: f.number('poison', NOT_NEGATIVE, 0),
    commanderTax: f.number('commanderTax', NOT_NEGATIVE, 0),
    manaColors: f.optList('manaColors', readManaColor) ?? [...start.manaColors],
    manaPool: readManaPool(f.raw('manaPool'), f.has('manaPool'), note),
    commanderDamage: Object.fromEntries(
      others.map((id) => [id, isRecord(damage) ? readCount(damage, id, note) : 0] as const),
    ),
    local: f.flag('local', start.local),
  };
}

const readManaColor = (value: unknown): ManaColor | undefined =>
  MANA_COLORS.includes(value as ManaColor) ? (value as ManaColor) : undefined;

function readManaPool(value: unknown, present: boolean, note: ReadNote): ManaPool {
  if (present && !isRecord(value)) note.damaged = true;
  const pool = {} as ManaPool;
  for (const color of MANA_COLORS) pool[color] = isRecord(value) ? readCount(value, color, note) : 0;
  return pool;
}

/** A count of a map: finite and not negative, else 0. */
function readCount(map: Record<string, unknown>, key: string, note: ReadNote): number {
  if (!Object.hasOwn(map, key)) return 0;
  return inRange(map[key], NOT_NEGATIVE) ? map[key] : mend(note, 0, true);
}

/** Every card under its own id; a card that cannot be read makes the save unusable. */
function readCards(value: unknown, players: Record<string, TablePlayer>, note: ReadNote): CardMap {
  if (!isRecord(value)) throw new Unusable();
  const cards: CardMap = {};
  for (const id of Object.keys(value)) {
    if (!isUsableId(id)) throw new Unusable();
    cards[id] = readCard(value[id], id, players, note);
  }
  // Attachments name cards of the same table, which are all known only now.
  for (const card of Object.values(cards)) {
    if (card.attachedTo !== null && !Object.hasOwn(cards, card.attachedTo)) {
      cards[card.id] = { ...card, attachedTo: mend(note, null, true) };
    }
  }
  return cards;
}

function readCard(value: unknown, id: string, players: Record<string, TablePlayer>, note: ReadNote): TableCard {
  if (!isRecord(value) || value.id !== id) throw new Unusable();
  const f = fieldsOf(value, note);
  const { ownerId, name, zone } = value;
  if (!isText(ownerId) || !Object.hasOwn(players, ownerId) || !isText(name) || !ZONES.includes(zone as never)) {
    throw new Unusable();
  }
  const controller = f.raw('controllerId');
  const controllerId =
    isText(controller) && Object.hasOwn(players, controller) ? controller : mend(note, ownerId, f.has('controllerId'));
  const tapped = f.flag('tapped');
  const palette = f.raw('palette');
  const card: TableCard = {
    id,
    ownerId,
    controllerId,
    name,
    manaCost: f.text('manaCost'),
    zone: zone as TableCard['zone'],
    order: f.number('order', FINITE, 0),
    tapped,
    faceDown: f.flag('faceDown'),
    counters: f.number('counters', NOT_NEGATIVE, 0),
    namedCounters: readNamedCounters(f.raw('namedCounters'), f.has('namedCounters'), note),
    power: numberOrNull(f.raw('power'), note),
    toughness: numberOrNull(f.raw('toughness'), note),
    powerModifier: f.number('powerModifier', FINITE, 0),
    toughnessModifier: f.number('toughnessModifier', FINITE, 0),
    token: f.flag('token'),
    revealed: f.flag('revealed', zone !== 'library' && zone !== 'hand'),
    annotation: f.text('annotation'),
    attachedTo: f.textOrNull('attachedTo'),
    battlefieldX: numberOrNull(f.raw('battlefieldX'), note),
    battlefieldY: numberOrNull(f.raw('battlefieldY'), note),
    rotation: f.number('rotation', FINITE, tapped ? 90 : 0),
    zIndex: f.number('zIndex', FINITE, 0),
    transformed: f.flag('transformed'),
    palette:
      Array.isArray(palette) && palette.length === 2 && palette.every(isText)
        ? [palette[0], palette[1]]
        : mend(note, cardPalette(name), f.has('palette')),
  };
  // Chosen artwork is absent until a printing is chosen; an unreadable one falls back to the default.
  if (f.has('artworkUrl')) card.artworkUrl = f.textOrNull('artworkUrl');
  if (f.has('backArtworkUrl')) card.backArtworkUrl = f.textOrNull('backArtworkUrl');
  return card;
}

/** A number or null; anything else (absent included, for fields every save has) is null. */
function numberOrNull(value: unknown, note: ReadNote): number | null {
  if (value === null || value === undefined) return null;
  return inRange(value, FINITE) ? value : mend(note, null, true);
}

/** Named counters exist only while positive; built from entries so any name stays an ordinary own key. */
function readNamedCounters(value: unknown, present: boolean, note: ReadNote): Record<string, number> {
  if (!isRecord(value)) return mend(note, {}, present);
  const entries = Object.entries(value).filter(
    (entry): entry is [string, number] => inRange(entry[1], NOT_NEGATIVE) && entry[1] > 0,
  );
  if (entries.length !== Object.keys(value).length) note.damaged = true;
  return Object.fromEntries(entries);
}

function readArrowEnd(value: unknown, isPlayer: (id: unknown) => boolean, isCard: (id: unknown) => boolean) {
  if (!isRecord(value)) return undefined;
  const { kind, id } = value;
  if (kind === 'card' && isCard(id)) return { kind, id } as ArrowEnd;
  if (kind === 'player' && isPlayer(id)) return { kind, id } as ArrowEnd;
  return undefined;
}

/** An arrow between ends that are on the table, or left out. */
function readArrow(
  value: unknown,
  isPlayer: (id: unknown) => boolean,
  isCard: (id: unknown) => boolean,
): TableArrow | undefined {
  if (!isRecord(value) || !isText(value.id)) return undefined;
  const from = readArrowEnd(value.from, isPlayer, isCard);
  const to = readArrowEnd(value.to, isPlayer, isCard);
  return from && to ? { id: value.id, from, to } : undefined;
}

/** A stack item with its id, source, name and a controller at the table, or left out. */
function readStackItem(value: unknown, isPlayer: (id: unknown) => boolean, note: ReadNote): StackItem | undefined {
  if (!isRecord(value)) return undefined;
  const { id, sourceId, cardName, controllerId, kind } = value;
  if (!inRange(id, FROM_ONE) || !isText(sourceId) || !isText(cardName) || !isPlayer(controllerId)) return undefined;
  if (!STACK_KINDS.includes(kind as never)) return undefined;
  const f = fieldsOf(value, note);
  return {
    id,
    sourceId,
    cardName,
    controllerId: controllerId as string,
    kind: kind as StackItem['kind'],
    automatic: f.flag('automatic'),
    label: f.text('label', cardName),
  };
}

function readLogEntry(value: unknown): LogEntry | undefined {
  if (!isRecord(value) || !inRange(value.id, WHOLE) || !isText(value.message)) return undefined;
  const { playerId } = value;
  if (playerId !== null && !isText(playerId)) return undefined;
  return { id: value.id, message: value.message, playerId };
}
