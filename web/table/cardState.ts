import { controlAnnotation } from './controlAnnotation';
import { actionCard, actionPlayer, field, textField, type Fields } from './fields';
import { appendLog, playerName } from './log';
import { MAX_ANNOTATION_LENGTH, MAX_ARTWORK_URL_LENGTH } from './limits';
import type { TableState } from './types';
import { withCard } from './update';

/** Turns a card over; the log names the card either way. */
export function toggleFaceDown(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  if (!card) return state;
  const next = withCard(state, { ...card, faceDown: !card.faceDown });
  return appendLog(next, `${card.name} turned ${card.faceDown ? 'face up' : 'face down'}`, card.ownerId);
}

/** Shows a card's other face, without a log line. */
export function toggleTransform(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  return card ? withCard(state, { ...card, transformed: !card.transformed }) : state;
}

/** Gives a battlefield card to another seat; the note shows whose card it is while borrowed. */
export function changeController(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const player = actionPlayer(state, fields);
  if (!card || !player || card.zone !== 'battlefield') return state;
  const annotation = controlAnnotation(card.annotation, playerName(state, card.ownerId), player.id !== card.ownerId);
  const next = withCard(state, { ...card, controllerId: player.id, annotation });
  return appendLog(next, `${card.name} is now controlled by ${player.name}`, card.ownerId);
}

/** Only a secure address is kept; anything else a peer sends clears the image. */
function secureAddress(value: unknown): string | null {
  return typeof value === 'string' && value.startsWith('https://') ? value : null;
}

const tooLong = (address: unknown) => typeof address === 'string' && address.length > MAX_ARTWORK_URL_LENGTH;

/** Sets the chosen printing's images; an absent, null or insecure address clears an image. */
export function setCardArtwork(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const artworkUrl = field(fields, 'artworkUrl');
  const backArtworkUrl = field(fields, 'backArtworkUrl');
  if (!card) return state;
  // A value of another kind than text or null is a malformed action, not a request to clear.
  if (artworkUrl !== undefined && artworkUrl !== null && typeof artworkUrl !== 'string') return state;
  if (backArtworkUrl !== undefined && backArtworkUrl !== null && typeof backArtworkUrl !== 'string') return state;
  if (tooLong(artworkUrl) || tooLong(backArtworkUrl)) return state;
  return withCard(state, {
    ...card,
    artworkUrl: secureAddress(artworkUrl),
    backArtworkUrl: secureAddress(backArtworkUrl),
  });
}

/** Edits the free note, cut to what the card's views show; a borrowed card keeps its control prefix. */
export function setAnnotation(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  const text = textField(fields, 'annotation');
  if (!card || text === undefined) return state;
  const ownerName = playerName(state, card.ownerId);
  const note = text.trim().slice(0, MAX_ANNOTATION_LENGTH);
  const annotation = controlAnnotation(note, ownerName, card.controllerId !== card.ownerId);
  return appendLog(withCard(state, { ...card, annotation }), `${card.name} annotation updated`, card.ownerId);
}

/** Shows a card to every player. */
export function revealCard(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  if (!card) return state;
  const next = withCard(state, { ...card, revealed: true });
  return appendLog(next, `${playerName(state, card.ownerId)} revealed ${card.name}`, card.ownerId);
}

/** Hides a card again from the other players. */
export function hideCard(state: TableState, fields: Fields): TableState {
  const card = actionCard(state, fields);
  if (!card) return state;
  const next = withCard(state, { ...card, revealed: false });
  return appendLog(next, `${playerName(state, card.ownerId)} hid ${card.name}`, card.ownerId);
}
