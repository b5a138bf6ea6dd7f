import type { Lobby } from '../platform/records';

/** A waiting public Commander lobby "Friday Four" (code F4F4F4) with no seats, for the shell's tests. */
export const waitingLobby = (fields: Partial<Lobby> = {}): Lobby => ({
  id: 'lobby-f4',
  code: 'F4F4F4',
  name: 'Friday Four',
  hostId: 'host',
  format: 'Commander',
  privacy: 'public',
  maxPlayers: 4,
  spectatorsAllowed: true,
  startingLife: 40,
  password: '',
  description: '',
  tags: [],
  status: 'waiting',
  messages: [],
  createdAt: 0,
  players: [],
  ...fields,
});
