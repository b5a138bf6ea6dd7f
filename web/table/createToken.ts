import { newCard } from './card';
import { cardList, replaceCards } from './cardIndex';
import { actionPlayer, field, INVALID, optionalNumber, optionalText, type Fields } from './fields';
import { appendLog } from './log';
import { MAX_CARD_NAME_LENGTH, MAX_ID_LENGTH, MAX_TABLE_CARDS } from './limits';
import type { TableCard, TableState } from './types';
import { zoneOrderBound } from './zones';

const MAX_TOKENS = 20;

/** An optional power or toughness: null is a value; undefined means the field is absent. */
function statField(fields: Fields, key: string): number | null | undefined | typeof INVALID {
  const value = field(fields, key);
  return value === null ? null : optionalNumber(fields, key);
}

/**
 * Creates up to 20 tokens on the player's battlefield. Ids and positions derive from the action
 * and the log counter only, so every client creates the same cards in the same places. An action
 * whose ids are taken, or that would pass the table's card limit, is refused.
 */
export function createToken(state: TableState, fields: Fields): TableState {
  const player = actionPlayer(state, fields);
  const rawName = optionalText(fields, 'name');
  const rawCount = optionalNumber(fields, 'count');
  const rawPower = statField(fields, 'power');
  const rawToughness = statField(fields, 'toughness');
  const rawCounters = optionalNumber(fields, 'counters');
  const idPrefix = optionalText(fields, 'idPrefix');
  if (
    !player ||
    rawName === INVALID ||
    rawCount === INVALID ||
    rawPower === INVALID ||
    rawToughness === INVALID ||
    rawCounters === INVALID ||
    idPrefix === INVALID ||
    (idPrefix !== undefined && idPrefix.length > MAX_ID_LENGTH)
  ) {
    return state;
  }

  const name = rawName?.trim().slice(0, MAX_CARD_NAME_LENGTH) || 'Soldier';
  const count = Math.min(MAX_TOKENS, Math.max(1, Math.floor(rawCount ?? 1)));
  if (cardList(state.cards).length + count > MAX_TABLE_CARDS) return state;
  const defaultStat = name === 'Soldier' ? 1 : null;
  const power = rawPower === undefined ? defaultStat : rawPower;
  const toughness = rawToughness === undefined ? defaultStat : rawToughness;
  const counters = Math.max(0, rawCounters ?? 0);
  const base = zoneOrderBound(state.cards, player.id, 'battlefield', 'max') + 1;
  const logId = state.nextLogId;

  const created: TableCard[] = [];
  for (let i = 0; i < count; i += 1) {
    const id = idPrefix !== undefined ? `${idPrefix}-${i}` : `token-${logId}-${player.id}-${i}`;
    const token: TableCard = {
      ...newCard({ id, ownerId: player.id, name, manaCost: '', zone: 'battlefield', order: base + i, revealed: true }),
      counters,
      power,
      toughness,
      token: true,
      battlefieldX: 28 + ((logId * 13 + i * 9) % 55),
      battlefieldY: 52 + (i % 2) * 8,
      zIndex: logId + i,
    };
    // The id always holds a hyphen, so it can never be read as an array index. New cards never
    // take the place of existing ones: a peer must not turn another player's cards into tokens.
    if (Object.hasOwn(state.cards, id)) return state;
    created.push(token);
  }
  const stats = typeof power === 'number' && typeof toughness === 'number' ? `${power}/${toughness} ` : '';
  const message = `${player.name} created ${count} ${stats}${name} token${count === 1 ? '' : 's'}`;
  return appendLog({ ...state, cards: replaceCards(state.cards, created) }, message, player.id);
}
