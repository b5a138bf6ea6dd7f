// The page side of the game-start lookup benchmark: a 35,000-card catalog written straight into
// the catalog's store, four 100-card decks in a started lobby, and three ways to read their names.
import type { CatalogCard } from '../../web/catalog/catalogCard';
import { CARD_DATABASE_NAME, CARD_STORE, INSTALL_MARKER_KEY, openCardDatabase } from '../../web/catalog/cardCatalog';
import { lookupCards } from '../../web/catalog/lookupCards';
import type { Lobby, LobbySeat } from '../../web/platform/records';
import { lobbyGame, namesToLook, seatSources } from '../../web/shell/gameStart';

const CARDS = 35_000;
const cardName = (i: number) => `Generated Card ${i}`;

function record(name: string, i: number): CatalogCard {
  const id = `${i.toString(16).padStart(8, '0')}-0000-4000-8000-000000000000`;
  return {
    name,
    nameLower: name.toLowerCase(),
    manaCost: '{2}{G}{G}',
    colorIdentity: ['G'],
    typeLine: 'Creature — Elf Druid',
    oracleText: 'Trample. When this creature enters, draw a card for each other creature you control. '.repeat(3),
    power: String(i % 9),
    toughness: String((i * 3) % 9),
    imageUrl: `https://cards.scryfall.io/large/front/${id}.jpg`,
    otherFaceImageUrl: null,
    printingId: id,
    setCode: 'TST',
    setName: 'Generated Set',
    collectorNumber: String(i),
    releasedAt: '2020-01-01',
    artist: 'Generated Artist',
  };
}

async function installCatalog(): Promise<void> {
  const db = await openCardDatabase();
  const names = [
    ...Array.from({ length: CARDS - 5 }, (_, i) => cardName(i)),
    'Plains',
    'Island',
    'Swamp',
    'Mountain',
    'Forest',
  ];
  for (let start = 0; start < names.length; start += 1_000) {
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(CARD_STORE, 'readwrite');
      const store = tx.objectStore(CARD_STORE);
      names.slice(start, start + 1_000).forEach((name, k) => store.put(record(name, start + k)));
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  }
  db.close();
  localStorage.setItem(INSTALL_MARKER_KEY, JSON.stringify({ version: 'bench', count: names.length }));
}

/** Four seats of 100 cards: a commander, 35 shared staples, 54 cards of their own and 10 basics. */
function startedLobby(): Lobby {
  const seat = (n: number): LobbySeat => {
    const own = Array.from({ length: 54 }, (_, k) => ({ name: cardName(1_000 + n * 1_000 + k * 7), quantity: 1 }));
    const staples = Array.from({ length: 35 }, (_, k) => ({ name: cardName(k * 11), quantity: 1 }));
    const basics = [
      { name: ['Plains', 'Island', 'Swamp', 'Mountain', 'Forest'][n], quantity: 6 },
      { name: 'Forest', quantity: 4 },
    ];
    return {
      id: `seat-${n}`,
      userId: `user-${n}`,
      displayName: `Player ${n}`,
      avatar: 'P',
      deckId: `deck-${n}`,
      deckName: 'Deck',
      commander: cardName(20_000 + n),
      cards: [...staples, ...own, ...basics],
      ready: true,
      host: n === 0,
      bot: false,
    };
  };
  return {
    id: 'lobby',
    code: 'BENCH1',
    name: 'Bench',
    hostId: 'user-0',
    format: 'Commander',
    privacy: 'private',
    maxPlayers: 4,
    spectatorsAllowed: true,
    startingLife: 40,
    password: '',
    description: '',
    tags: [],
    status: 'in-game',
    players: [0, 1, 2, 3].map(seat),
    messages: [],
    createdAt: 0,
    gameSeed: 7,
  };
}

/** The floor: the same keys read in one transaction on one connection. */
async function readInOneTransaction(keys: readonly string[]): Promise<number> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const open = indexedDB.open(CARD_DATABASE_NAME);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const store = db.transaction(CARD_STORE, 'readonly').objectStore(CARD_STORE);
  const values = await Promise.all(
    keys.map(
      (key) =>
        new Promise<unknown>((resolve, reject) => {
          const request = store.get(key);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        }),
    ),
  );
  db.close();
  return values.filter(Boolean).length;
}

/** What a lookup that opens its own connection per name costs, for comparison. */
async function readWithConnectionPerName(keys: readonly string[]): Promise<number> {
  const values = await Promise.all(keys.map((key) => readInOneTransaction([key])));
  return values.reduce((a, b) => a + b, 0);
}

declare global {
  interface Window {
    runLookupBench(kind: 'start' | 'floor' | 'per-name'): Promise<{ ms: number; found: number }>;
    benchNames: number;
  }
}

const lobby = startedLobby();
const names = namesToLook(seatSources(lobby, 'user-0', [], false));
const keys = names.map((name) => name.toLowerCase());

window.runLookupBench = async (kind) => {
  const started = performance.now();
  let found: number;
  if (kind === 'start') {
    const game = await lobbyGame(lobby, 'user-0', [], false, lookupCards);
    found = game.players.reduce(
      (n, p) => n + p.cards.filter((c) => c.manaCost !== '').length + (p.commanderManaCost ? 1 : 0),
      0,
    );
  } else if (kind === 'floor') found = await readInOneTransaction(keys);
  else found = await readWithConnectionPerName(keys);
  return { ms: performance.now() - started, found };
};

installCatalog().then(() => {
  window.benchNames = names.length;
  document.title = 'ready';
});
