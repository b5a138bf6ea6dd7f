// Records as the page keeps them in local storage, for journeys that start from a stored state
// rather than walking the pages to it. Built here and written by the journey in one step.

/** The platform's stored document. */
export const PLATFORM_KEY = 'quillmere.platform.v1';
/** Where the platform keeps the text of a document it had to mend. */
export const PLATFORM_BACKUP_KEY = 'quillmere.platform.backup.v1';
/** The signed-in user's id. */
export const SESSION_KEY = 'quillmere.session.v1';

interface LobbyFields {
  id: string;
  code: string;
  name: unknown;
  hostId: string;
  privacy: 'public' | 'private';
  tags: string[];
  players: unknown[];
}

/** A waiting Commander lobby for four at bracket 3, with no spectators or password, last active at `now`. */
export function storedLobby({ id, code, name, hostId, privacy, tags, players }: LobbyFields, now: number) {
  return {
    id,
    code,
    name,
    hostId,
    format: 'Commander',
    privacy,
    maxPlayers: 4,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: '',
    bracket: 3,
    tags,
    status: 'waiting',
    messages: [],
    createdAt: now,
    lastActivityAt: now,
    players,
  };
}

/** The platform's document holding only Ann (`userId`), whose password the services check, and `lobbies`. */
export function storedPlatform(userId: string, lobbies: unknown[], now: number) {
  return {
    accounts: [
      {
        id: userId,
        username: 'ann',
        displayName: 'Ann',
        email: 'ann@example.com',
        passwordHash: 'remote',
        createdAt: now,
      },
    ],
    directory: [],
    friendships: [],
    decks: [],
    invites: [],
    lobbies,
  };
}
