import { withoutSecrets } from './accounts';
import type { PlatformEnvironment } from './environment';
import { TableClosedError } from './errors';
import { newId } from './lobbyRules';
import { loadPlatformData, savePlatformData } from './platformData';
import type { Friendship, Lobby, LobbyInvite, PlatformData, UserProfile } from './records';

const SEARCH_LIMIT = 8;

/** Everybody the store knows: the directory, then the accounts without their secrets. */
const knownPeople = (data: PlatformData): UserProfile[] => [...data.directory, ...data.accounts.map(withoutSecrets)];

export interface PendingInvite {
  invite: LobbyInvite;
  lobby: Lobby;
  from: UserProfile;
}

export interface FriendRequest {
  friendship: Friendship;
  from: UserProfile | null;
}

/** Invites a friend to a lobby once; online lobbies need not be in the store. */
export function inviteToLobby(env: PlatformEnvironment, lobbyId: string, fromId: string, toId: string): void {
  const data = loadPlatformData(env);
  const lobby = data.lobbies.find((l) => l.id === lobbyId);
  if (!lobby && env.base === '') throw new TableClosedError();
  const now = env.now();
  if (!data.invites.some((invite) => invite.lobbyId === lobbyId && invite.toId === toId)) {
    data.invites.push({ id: newId(env, 'invite'), lobbyId, fromId, toId, createdAt: now });
  }
  if (lobby) lobby.lastActivityAt = now;
  savePlatformData(env, data);
}

/** The invites to a user whose lobby and sender the store knows. */
export function pendingInvites(env: PlatformEnvironment, userId: string): PendingInvite[] {
  const data = loadPlatformData(env);
  const people = knownPeople(data);
  const result: PendingInvite[] = [];
  for (const invite of data.invites) {
    if (invite.toId !== userId) continue;
    const lobby = data.lobbies.find((l) => l.id === invite.lobbyId);
    const from = people.find((p) => p.id === invite.fromId);
    if (lobby && from) result.push(structuredClone({ invite, lobby, from }));
  }
  return result;
}

/** Accepted friends of a user and the requests addressed to them. */
export function friendsOf(
  env: PlatformEnvironment,
  userId: string,
): { friends: UserProfile[]; requests: FriendRequest[] } {
  const data = loadPlatformData(env);
  const people = knownPeople(data);
  const person = (id: string) => people.find((p) => p.id === id);
  const friends: UserProfile[] = [];
  const requests: FriendRequest[] = [];
  for (const friendship of data.friendships) {
    if (friendship.status === 'accepted' && (friendship.fromId === userId || friendship.toId === userId)) {
      const other = person(friendship.fromId === userId ? friendship.toId : friendship.fromId);
      if (other) friends.push(structuredClone(other));
    } else if (friendship.status === 'pending' && friendship.toId === userId) {
      const from = person(friendship.fromId);
      requests.push({ friendship: { ...friendship }, from: from ? structuredClone(from) : null });
    }
  }
  return { friends, requests };
}

/** People whose user name contains the query, never the searcher; at most eight. */
export function searchPeople(env: PlatformEnvironment, query: string, ownId: string): UserProfile[] {
  const wanted = String(query ?? '')
    .trim()
    .toLowerCase();
  if (wanted === '') return [];
  return knownPeople(loadPlatformData(env))
    .filter(
      (p) =>
        p.id !== ownId &&
        String(p.username ?? '')
          .toLowerCase()
          .includes(wanted),
    )
    .slice(0, SEARCH_LIMIT)
    .map((p) => structuredClone(p));
}

/** Asks for a friendship; answers false, changing nothing, when a friendship of any status links the two already. */
export function requestFriendship(env: PlatformEnvironment, fromId: string, toId: string): boolean {
  const data = loadPlatformData(env);
  const linked = data.friendships.some(
    (f) => (f.fromId === fromId && f.toId === toId) || (f.fromId === toId && f.toId === fromId),
  );
  if (linked) return false;
  data.friendships.push({ id: newId(env, 'friend'), fromId, toId, status: 'pending' });
  savePlatformData(env, data);
  return true;
}

/** Accepting keeps the friendship; declining deletes it; an unknown id changes nothing. */
export function answerFriendship(env: PlatformEnvironment, friendshipId: string, accept: boolean): void {
  const data = loadPlatformData(env);
  const friendship = data.friendships.find((f) => f.id === friendshipId);
  if (!friendship) return;
  if (accept) friendship.status = 'accepted';
  else data.friendships = data.friendships.filter((f) => f !== friendship);
  savePlatformData(env, data);
}
