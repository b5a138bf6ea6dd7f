/** Readers of the store's friendships and lobby invites. */
import type { Friendship, LobbyInvite } from '../records';
import { fieldsOf, ignoredNote, isRecord, TIME, type ReadNote } from './fields';

const FRIENDSHIP_STATUSES = ['pending', 'accepted'] as const;
const hasTexts = (value: Record<string, unknown>, fields: string[]) =>
  fields.every((field) => typeof value[field] === 'string');

/** A friendship, or undefined without text ids or a known status (it could be neither shown nor answered). */
export function readFriendship(value: unknown): Friendship | undefined {
  if (!isRecord(value) || !hasTexts(value, ['id', 'fromId', 'toId'])) return undefined;
  if (!FRIENDSHIP_STATUSES.includes(value.status as never)) return undefined;
  return {
    id: value.id as string,
    fromId: value.fromId as string,
    toId: value.toId as string,
    status: value.status as Friendship['status'],
  };
}

/** An invite, or undefined without its text ids. */
export function readLobbyInvite(value: unknown, note: ReadNote = ignoredNote()): LobbyInvite | undefined {
  if (!isRecord(value) || !hasTexts(value, ['id', 'lobbyId', 'fromId', 'toId'])) return undefined;
  return {
    id: value.id as string,
    lobbyId: value.lobbyId as string,
    fromId: value.fromId as string,
    toId: value.toId as string,
    createdAt: fieldsOf(value, note).number('createdAt', TIME, 0),
  };
}
