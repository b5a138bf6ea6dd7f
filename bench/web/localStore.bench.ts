import { bench, describe } from 'vitest';
import { createPlatform } from '../../web/platform/platform';
import { emptyPlatformData } from '../../web/platform/platformData';
import type { Lobby, PlatformData } from '../../web/platform/records';
import { PLATFORM_KEY } from '../../web/platform/storage';
import { fakeEnvironment } from '../../web/platform/testing/fakeEnvironment';

/**
 * Store operations against the floor of one JSON.parse plus one JSON.stringify of the same
 * document. Run: cd web && npx vitest bench --run --config vitest.bench.config.ts. Target: each operation within 2x of the floor.
 */

function lobby(i: number, now: number): Lobby {
  return {
    id: `lobby-${i}`,
    code: (i * 7919).toString(16).toUpperCase().padStart(6, '0').slice(-6),
    name: `Table ${i}`,
    hostId: `user-${i}`,
    format: 'Commander',
    privacy: i % 3 === 0 ? 'private' : 'public',
    maxPlayers: 4,
    spectatorsAllowed: false,
    startingLife: 40,
    password: '',
    description: 'A friendly game with precons and upgraded decks.',
    bracket: 3,
    tags: ['Commander', 'Bracket 3', 'Open'],
    status: i % 4 === 0 ? 'in-game' : 'waiting',
    players: Array.from({ length: 3 }, (_, s) => ({
      id: `seat-${i}-${s}`,
      userId: `user-${i}-${s}`,
      username: `player${s}`,
      displayName: `Player ${s}`,
      avatar: 'PL',
      accentColor: '#62e6bb',
      xp: 1200,
      level: 4,
      deckId: `deck-${i}-${s}`,
      deckName: 'Elves',
      commander: 'Lathril, Blade of the Elves',
      cards: [{ name: 'Forest', quantity: 40 }, { name: 'Sol Ring', quantity: 1 }],
      ready: s > 0,
      host: s === 0,
      bot: false,
    })),
    messages: Array.from({ length: 4 }, (_, m) => ({ id: `message-${i}-${m}`, author: 'Player', text: 'Ready when you are.', createdAt: now })),
    createdAt: now,
    lastActivityAt: now,
  };
}

function documentOf(bytes: number, now: number): PlatformData {
  const data = emptyPlatformData();
  const one = JSON.stringify(lobby(0, now)).length;
  const count = Math.max(1, Math.round(bytes / one));
  for (let i = 0; i < count; i += 1) data.lobbies.push(lobby(i, now));
  return data;
}

for (const [label, bytes] of [['50 KB', 50_000], ['500 KB', 500_000], ['2 MB', 2_000_000]] as const) {
  describe(`store document of ${label}`, () => {
    const fake = fakeEnvironment();
    const platform = createPlatform(fake.env);
    const data = documentOf(bytes, fake.now());
    const text = JSON.stringify(data);
    fake.storage.setItem(PLATFORM_KEY, text);
    const middle = data.lobbies[Math.floor(data.lobbies.length / 2)].id;

    bench('floor: JSON.parse + JSON.stringify', () => {
      JSON.stringify(JSON.parse(text));
    });
    bench('getLobby', async () => {
      await platform.getLobby(middle);
    });
    bench('touchLobby', async () => {
      await platform.touchLobby(middle);
    });
    bench('listPublicLobbies', async () => {
      await platform.listPublicLobbies();
    });
  });
}
