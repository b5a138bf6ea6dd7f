import { describe, expect, it } from 'vitest';
import { seedBracketRound } from './bracket';
import { CUBE_LIST } from './cubeList';
import { applyDraftAction, createDraft, draftViewFor } from './draftEngine';
import type { DraftAction, DraftSession, DraftUser } from './types';

/** The shared shuffle written out from its definition, to check the engine independently. */
function lcgShuffle<T>(items: readonly T[], seed: number): T[] {
  const out = items.slice();
  let x = seed >>> 0;
  for (let i = out.length - 1; i >= 1; i -= 1) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    const j = x % (i + 1);
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

const cards = (n: number) => Array.from({ length: n }, (_, i) => `Card ${String(i).padStart(3, '0')}`);
const HOST: DraftUser = { id: 'u1', displayName: 'Host', avatar: 'HO' };
const GUEST: DraftUser = { id: 'u2', username: 'guest' };
const act = (s: DraftSession, user: DraftUser, action: DraftAction) => applyDraftAction(s, user, action);
/** A bot's 17 basics: the five basic land names in turn, so 4 Plains, 4 Island, 3 each of the rest. */
const BASICS_17 = Array.from({ length: 17 }, (_, i) => ['Plains', 'Island', 'Swamp', 'Mountain', 'Forest'][i % 5]);

/** Every person picks the first card of the pack they see until the draft leaves its picking phase. */
function draftToEnd(session: DraftSession, people: DraftUser[]): DraftSession {
  let s = session;
  while (s.phase === 'drafting') {
    for (const person of people) {
      const view = draftViewFor(s, person.id);
      if (view.locked || view.phase !== 'drafting') continue;
      s = act(s, person, { type: 'pick', card: view.pack[0], round: view.round, pick: view.pick });
    }
  }
  return s;
}

describe('createDraft', () => {
  it.each([
    { name: 'one seat', size: 1, title: 'x', list: cards(45), text: 'Choose 2–8 players.' },
    { name: 'nine seats', size: 9, title: 'x', list: cards(500), text: 'Choose 2–8 players.' },
    { name: 'a fractional size', size: 2.5, title: 'x', list: cards(200), text: 'Choose 2–8 players.' },
    { name: 'a blank name', size: 2, title: '   ', list: cards(90), text: 'Enter a lobby name.' },
    {
      name: 'too few cards',
      size: 3,
      title: 'x',
      list: cards(134),
      text: 'The cube list is incomplete or contains duplicates.',
    },
    {
      name: 'a duplicate card',
      size: 2,
      title: 'x',
      list: [...cards(90), 'Card 000'],
      text: 'The cube list is incomplete or contains duplicates.',
    },
  ])('refuses $name', ({ size, title, list, text }) => {
    expect(() => createDraft('D', HOST, { name: title, size }, 1, list)).toThrow(text);
  });

  it('shuffles the whole list into the stock with the seed and seats the host', () => {
    const session = createDraft(
      'ABCD1234',
      { id: 'u1', name: 'N'.repeat(50), avatar: 'LONGER' },
      { name: ` ${'x'.repeat(90)} `, size: 2, engine: 'forge' },
      -1,
      cards(100),
    );
    expect(session).toMatchObject({
      id: 'ABCD1234',
      name: 'x'.repeat(80),
      hostId: 'u1',
      size: 2,
      engine: 'forge',
      seed: 4294967295,
      phase: 'waiting',
      round: 0,
      pick: 0,
      packs: [],
      pending: {},
      matches: [],
      revision: 0,
      championId: null,
    });
    expect(session.players).toEqual([
      { id: 'u1', name: 'N'.repeat(40), avatar: 'LONG', bot: false, pool: [], deck: [], ready: false },
    ]);
    expect(session.stock).toEqual(lcgShuffle(cards(100), 4294967295));
    expect(
      createDraft('D', {} as DraftUser & { id: 'x' }, { name: 'x', size: 2 }, 0, cards(90)).players[0],
    ).toMatchObject({ name: '', avatar: 'P' });
  });

  it('accepts the built-in list for eight seats', () => {
    expect(CUBE_LIST.cards).toHaveLength(540);
    expect(new Set(CUBE_LIST.cards).size).toBe(540);
    expect(CUBE_LIST.cards.slice(0, 3)).toEqual([
      "Aang's Iceberg",
      'Abandoned Air Temple',
      'Adeline, Resplendent Cathar',
    ]);
    expect(CUBE_LIST.cards.slice(-3)).toEqual(['Walking Ballista', 'Wasteland', 'Zuran Orb']);
    expect(createDraft('D', HOST, { name: 'x', size: 8 }, 5, CUBE_LIST.cards).stock).toHaveLength(540);
  });
});

describe('a draft replayed from seed 42 with three seats', () => {
  const list = cards(150);
  const SEED = 42;
  const created = createDraft('ABCD1234', HOST, { name: 'Replay', size: 3 }, SEED, list);
  const joined = act(act(created, GUEST, { type: 'join' }), HOST, { type: 'add-dev' });
  const started = act(joined, HOST, { type: 'start' });
  const stock = lcgShuffle(list, SEED);
  const BOT = 'bot-ABCD1234-2';

  it('deals each seat 15 cards from the front of the stock', () => {
    expect(joined.players.map((p) => [p.id, p.name, p.avatar, p.bot])).toEqual([
      ['u1', 'Host', 'HO', false],
      ['u2', 'guest', 'P', false],
      [BOT, 'Dev drafter 2', 'DV', true],
    ]);
    expect(started.phase).toBe('drafting');
    expect(started.packs).toEqual([stock.slice(0, 15), stock.slice(15, 30), stock.slice(30, 45)]);
    expect(started.stock).toEqual(stock.slice(45));
    expect(started.revision).toBe(3);
  });

  it('waits for every person, then lands the picks and passes left', () => {
    const hostPick = started.packs[0][14];
    const afterHost = act(started, HOST, { type: 'pick', card: hostPick, round: 0, pick: 0 });
    expect(afterHost.pending).toEqual({ u1: hostPick, [BOT]: started.packs[2][0] });
    const hostView = draftViewFor(afterHost, 'u1');
    expect(hostView).toMatchObject({ locked: true, pack: [], waitingFor: ['guest'] });
    const afterGuest = act(afterHost, GUEST, { type: 'pick', card: started.packs[1][3], round: 0, pick: 0 });
    expect(afterGuest.pick).toBe(1);
    expect(afterGuest.pending).toEqual({});
    expect(afterGuest.players.map((p) => p.pool)).toEqual([[hostPick], [started.packs[1][3]], [started.packs[2][0]]]);
    const without = (pack: string[], card: string) => pack.filter((c) => c !== card);
    expect(afterGuest.packs).toEqual([
      without(started.packs[2], started.packs[2][0]),
      without(started.packs[0], hostPick),
      without(started.packs[1], started.packs[1][3]),
    ]);
  });

  it('passes right in the second pack', () => {
    let s = started;
    for (let pick = 0; pick < 15; pick += 1) {
      for (const person of [HOST, GUEST])
        s = act(s, person, { type: 'pick', card: draftViewFor(s, person.id).pack[0], round: 0, pick });
    }
    expect([s.round, s.pick]).toEqual([1, 0]);
    expect(s.packs).toEqual([stock.slice(45, 60), stock.slice(60, 75), stock.slice(75, 90)]);
    const before = s.packs.map((p) => [...p]);
    s = act(s, HOST, { type: 'pick', card: before[0][0], round: 1, pick: 0 });
    s = act(s, GUEST, { type: 'pick', card: before[1][0], round: 1, pick: 0 });
    expect(s.packs).toEqual([before[1].slice(1), before[2].slice(1), before[0].slice(1)]);
  });

  it('passes left again in the third pack', () => {
    let s = started;
    while (s.round < 2) {
      for (const person of [HOST, GUEST])
        s = act(s, person, { type: 'pick', card: draftViewFor(s, person.id).pack[0], round: s.round, pick: s.pick });
    }
    expect([s.round, s.pick]).toEqual([2, 0]);
    expect(s.packs).toEqual([stock.slice(90, 105), stock.slice(105, 120), stock.slice(120, 135)]);
    const before = s.packs.map((p) => [...p]);
    s = act(s, HOST, { type: 'pick', card: before[0][0], round: 2, pick: 0 });
    s = act(s, GUEST, { type: 'pick', card: before[1][0], round: 2, pick: 0 });
    expect(s.packs).toEqual([before[2].slice(1), before[0].slice(1), before[1].slice(1)]);
  });

  const built = draftToEnd(started, [HOST, GUEST]);

  it('moves to deck building after three packs with the bot ready', () => {
    expect(built).toMatchObject({ phase: 'building', round: 3, packs: [], stock: [] });
    expect(built.players.map((p) => p.pool.length)).toEqual([45, 45, 45]);
    const bot = built.players[2];
    expect(bot.deck).toEqual([...bot.pool.slice(0, 23), ...BASICS_17]);
    expect(bot.ready).toBe(true);
    expect(draftViewFor(built, 'u1')).toMatchObject({ pack: [], locked: false, waitingFor: ['Host', 'guest'] });
  });

  const deckOf = (s: DraftSession, id: string) => [
    ...s.players.find((p) => p.id === id)!.pool.slice(0, 23),
    ...BASICS_17,
  ];
  const playing = act(act(built, HOST, { type: 'deck', cards: deckOf(built, 'u1') }), GUEST, {
    type: 'deck',
    cards: deckOf(built, 'u2'),
  });
  const order = lcgShuffle(['u1', 'u2', BOT], (SEED ^ 0xabcdef) >>> 0);

  it('seeds the first round from the shuffled seats, with a bye decided at once', () => {
    expect(playing.phase).toBe('playing');
    expect(playing.matches).toEqual([
      { id: 'ABCD1234-r1-m0', round: 1, players: [order[0], order[2]], votes: {}, winnerId: null, seed: SEED + 8191 },
      {
        id: 'ABCD1234-r1-m1',
        round: 1,
        players: [order[1], null],
        votes: {},
        winnerId: order[1],
        seed: SEED + 8191 + 127,
      },
    ]);
  });

  it('plays the bracket to a champion', () => {
    // Seed 42 seats the bot against the host and gives the guest the bye.
    expect(order).toEqual([BOT, 'u2', 'u1']);
    expect(() => act(playing, GUEST, { type: 'result', matchId: 'ABCD1234-r1-m0', winnerId: 'u2' })).toThrow(
      'Choose a winner from your own match.',
    );
    let s = act(playing, HOST, { type: 'result', matchId: 'ABCD1234-r1-m0', winnerId: 'u1' });
    expect(s.matches[0]).toMatchObject({ votes: { u1: 'u1', [BOT]: 'u1' }, winnerId: 'u1' });
    expect(s.matches.slice(2)).toEqual([
      { id: 'ABCD1234-r2-m0', round: 2, players: ['u1', 'u2'], votes: {}, winnerId: null, seed: SEED + 2 * 8191 },
    ]);
    expect(() => act(s, HOST, { type: 'result', matchId: 'ABCD1234-r1-m0', winnerId: BOT })).toThrow(
      'This result has already been confirmed.',
    );
    s = act(s, HOST, { type: 'result', matchId: 'ABCD1234-r2-m0', winnerId: 'u1' });
    s = act(s, GUEST, { type: 'result', matchId: 'ABCD1234-r2-m0', winnerId: 'u2' });
    expect(s.matches[2].winnerId).toBeNull();
    expect(s.phase).toBe('playing');
    s = act(s, GUEST, { type: 'result', matchId: 'ABCD1234-r2-m0', winnerId: 'u1' });
    expect(s).toMatchObject({ phase: 'finished', championId: 'u1' });
    expect(s.revision).toBe(playing.revision + 4);
  });

  it('shows each player the decks of their own match only', () => {
    const tabletop = draftViewFor(playing, order[0]).matches;
    expect(tabletop[0].decks).toEqual({
      [order[0]]: playing.players.find((p) => p.id === order[0])!.deck,
      [order[2]]: playing.players.find((p) => p.id === order[2])!.deck,
    });
    expect(tabletop[1].decks).toBeUndefined();
    const forge = draftViewFor({ ...playing, engine: 'forge' }, order[0]).matches;
    expect(forge[0].decks).toBeUndefined();
  });
});

describe('draft action rules', () => {
  const list = cards(90);
  const waiting = createDraft('D1', HOST, { name: 'Rules', size: 2 }, 9, list);
  const full = act(waiting, GUEST, { type: 'join' });
  const drafting = act(full, HOST, { type: 'start' });
  const building = draftToEnd(drafting, [HOST, GUEST]);
  const poolOf = (s: DraftSession, id: string) => s.players.find((p) => p.id === id)!.pool;
  const pooled = poolOf(building, 'u1');
  const stranger: DraftUser = { id: 'u9' };

  it.each<{ name: string; session: DraftSession; user: DraftUser; action: DraftAction; text: string }>([
    {
      name: 'a join to a full draft',
      session: full,
      user: stranger,
      action: { type: 'join' },
      text: 'This draft is full or already started.',
    },
    {
      name: 'a join after the start',
      session: drafting,
      user: stranger,
      action: { type: 'join' },
      text: 'This draft is full or already started.',
    },
    {
      name: 'a stranger acting',
      session: full,
      user: stranger,
      action: { type: 'start' },
      text: 'You are not in this draft.',
    },
    {
      name: 'a stranger sending nonsense',
      session: full,
      user: stranger,
      action: { type: 'dance' } as never,
      text: 'You are not in this draft.',
    },
    {
      name: 'a bot in a full draft',
      session: full,
      user: HOST,
      action: { type: 'add-dev' },
      text: 'Only the host may add development players before drafting.',
    },
    {
      name: 'a guest adding a bot',
      session: { ...waiting, size: 3, players: full.players },
      user: GUEST,
      action: { type: 'add-dev' },
      text: 'Only the host may add development players before drafting.',
    },
    {
      name: 'a start before the seats are full',
      session: waiting,
      user: HOST,
      action: { type: 'start' },
      text: 'Fill every seat before starting the draft.',
    },
    {
      name: 'a guest starting',
      session: full,
      user: GUEST,
      action: { type: 'start' },
      text: 'Fill every seat before starting the draft.',
    },
    {
      name: 'a second start',
      session: drafting,
      user: HOST,
      action: { type: 'start' },
      text: 'Fill every seat before starting the draft.',
    },
    {
      name: 'a pick with an old pick number, card still there',
      session: drafting,
      user: HOST,
      action: { type: 'pick', card: drafting.packs[0][0], round: 0, pick: 1 },
      text: 'This pack has changed. Refresh before picking.',
    },
    {
      name: 'a pick with an old round',
      session: drafting,
      user: HOST,
      action: { type: 'pick', card: drafting.packs[0][0], round: 1, pick: 0 },
      text: 'This pack has changed. Refresh before picking.',
    },
    {
      name: 'a pick from another pack',
      session: drafting,
      user: HOST,
      action: { type: 'pick', card: drafting.packs[1][0], round: 0, pick: 0 },
      text: 'Choose an available card; your pick may already be locked.',
    },
    {
      name: 'a second pick in one pass',
      session: act(drafting, HOST, { type: 'pick', card: drafting.packs[0][0], round: 0, pick: 0 }),
      user: HOST,
      action: { type: 'pick', card: drafting.packs[0][1], round: 0, pick: 0 },
      text: 'Choose an available card; your pick may already be locked.',
    },
    {
      name: 'a pick while building',
      session: building,
      user: HOST,
      action: { type: 'pick', card: 'x', round: 3, pick: 0 },
      text: 'This pack has changed. Refresh before picking.',
    },
    {
      name: 'deck editing while drafting',
      session: drafting,
      user: HOST,
      action: { type: 'edit-deck' },
      text: 'Deck building is no longer open.',
    },
    {
      name: 'a deck of 39 cards',
      session: building,
      user: HOST,
      action: { type: 'deck', cards: Array(39).fill('Island') },
      text: 'Submit a deck of 40–100 cards.',
    },
    {
      name: 'a deck of 101 cards',
      session: building,
      user: HOST,
      action: { type: 'deck', cards: Array(101).fill('Island') },
      text: 'Submit a deck of 40–100 cards.',
    },
    {
      name: 'a deck that is no list',
      session: building,
      user: HOST,
      action: { type: 'deck', cards: 'Island' as never },
      text: 'Submit a deck of 40–100 cards.',
    },
    {
      name: 'a deck while drafting',
      session: drafting,
      user: HOST,
      action: { type: 'deck', cards: Array(40).fill('Island') },
      text: 'Submit a deck of 40–100 cards.',
    },
    {
      name: 'a deck with a number',
      session: building,
      user: HOST,
      action: { type: 'deck', cards: [...Array(39).fill('Island'), 7] },
      text: 'Invalid card name.',
    },
    {
      name: 'a deck with an undrafted card before a number',
      session: building,
      user: HOST,
      action: { type: 'deck', cards: [...Array(38).fill('Island'), poolOf(building, 'u2')[0], 7] },
      text: 'Invalid card name.',
    },
    {
      name: 'a deck with a card not drafted',
      session: building,
      user: HOST,
      action: { type: 'deck', cards: [...Array(39).fill('Island'), poolOf(building, 'u2')[0]] },
      text: `You did not draft ${poolOf(building, 'u2')[0]}.`,
    },
    {
      name: 'a deck naming a pooled card twice',
      session: building,
      user: HOST,
      action: { type: 'deck', cards: [...Array(38).fill('Island'), pooled[0], pooled[0]] },
      text: `You did not draft ${pooled[0]}.`,
    },
    {
      name: 'an unknown action',
      session: full,
      user: HOST,
      action: { type: 'dance' } as never,
      text: 'Unknown cube action.',
    },
  ])('refuses $name', ({ session, user, action, text }) => {
    const before = structuredClone(session);
    expect(() => applyDraftAction(session, user, action)).toThrow(text);
    expect(session).toEqual(before);
  });

  it('returns a repeated join unchanged, revision included', () => {
    const again = act(full, GUEST, { type: 'join' });
    expect(again).toEqual(full);
    expect(again).not.toBe(full);
  });

  it('accepts 40 basic lands and a later submission in place of an earlier one', () => {
    const first = act(building, HOST, { type: 'deck', cards: Array(40).fill('Wastes') });
    expect(first.players[0]).toMatchObject({ ready: true, deck: Array(40).fill('Wastes') });
    const second = act(first, HOST, { type: 'deck', cards: [...pooled.slice(0, 30), ...Array(10).fill('Island')] });
    expect(second.players[0].deck.slice(0, 30)).toEqual(pooled.slice(0, 30));
    expect(act(second, HOST, { type: 'edit-deck' }).revision).toBe(second.revision + 1);
  });

  it('completes a pass at every pick of one person among seven bots and readies the bots', () => {
    let s = createDraft('SOLO', HOST, { name: 'Solo', size: 8 }, 3, CUBE_LIST.cards);
    for (let i = 0; i < 7; i += 1) s = act(s, HOST, { type: 'add-dev' });
    s = act(s, HOST, { type: 'start' });
    for (let n = 0; n < 45; n += 1) {
      s = act(s, HOST, { type: 'pick', card: s.packs[0][0], round: s.round, pick: s.pick });
      if (n < 44) expect(Object.keys(s.pending)).toHaveLength(0);
    }
    expect(s.phase).toBe('building');
    expect(s.players.filter((p) => p.bot).every((p) => p.ready && p.deck.length === 40)).toBe(true);
    expect(s.players.every((p) => p.pool.length === 45)).toBe(true);
  });

  describe('results', () => {
    const playing = act(act(building, HOST, { type: 'deck', cards: Array(40).fill('Island') }), GUEST, {
      type: 'deck',
      cards: Array(40).fill('Forest'),
    });
    const match = playing.matches[0];

    it.each<{ name: string; session: DraftSession; user: DraftUser; action: DraftAction; text: string }>([
      {
        name: 'a vote in a Forge draft',
        session: { ...playing, engine: 'forge' },
        user: HOST,
        action: { type: 'result', matchId: match.id, winnerId: 'u1' },
        text: 'Forge records the result automatically. Manual voting is disabled.',
      },
      {
        name: 'a vote for a stranger',
        session: playing,
        user: HOST,
        action: { type: 'result', matchId: match.id, winnerId: 'u9' },
        text: 'Choose a winner from your own match.',
      },
      {
        name: 'a vote in an unknown match',
        session: playing,
        user: HOST,
        action: { type: 'result', matchId: 'D1-r9-m0', winnerId: 'u1' },
        text: 'Choose a winner from your own match.',
      },
      {
        name: 'a vote while building',
        session: building,
        user: HOST,
        action: { type: 'result', matchId: match.id, winnerId: 'u1' },
        text: 'Choose a winner from your own match.',
      },
      {
        name: 'a simulated match between people',
        session: playing,
        user: HOST,
        action: { type: 'result-dev', matchId: match.id, winnerId: 'u1' },
        text: 'Only the host may simulate a development-only match.',
      },
    ])('refuses $name', ({ session, user, action, text }) => {
      expect(() => applyDraftAction(session, user, action)).toThrow(text);
    });

    it('lets the host settle a match between bots only', () => {
      let s = createDraft('B', HOST, { name: 'Bots', size: 4 }, 11, cards(180));
      for (let i = 0; i < 3; i += 1) s = act(s, HOST, { type: 'add-dev' });
      s = draftToEnd(act(s, HOST, { type: 'start' }), [HOST]);
      s = act(s, HOST, { type: 'deck', cards: Array(40).fill('Island') });
      const botMatch = s.matches.find((m) => !m.players.includes('u1'))!;
      expect(() => act(s, GUEST, { type: 'result-dev', matchId: botMatch.id, winnerId: botMatch.players[0]! })).toThrow(
        'You are not in this draft.',
      );
      const settled = act(s, HOST, { type: 'result-dev', matchId: botMatch.id, winnerId: botMatch.players[1]! });
      expect(settled.matches.find((m) => m.id === botMatch.id)!.winnerId).toBe(botMatch.players[1]);
    });
  });
});

describe('bracket rounds', () => {
  const stub = (seed: number): DraftSession =>
    ({ id: 'ABCD1234', seed, matches: [], phase: 'playing', championId: null }) as unknown as DraftSession;

  it.each([
    { n: 2, pairs: [['p0', 'p1']] },
    {
      n: 3,
      pairs: [
        ['p0', 'p2'],
        ['p1', null],
      ],
    },
    {
      n: 5,
      pairs: [
        ['p0', 'p4'],
        ['p1', null],
        ['p2', null],
        ['p3', null],
      ],
    },
    {
      n: 8,
      pairs: [
        ['p0', 'p4'],
        ['p1', 'p5'],
        ['p2', 'p6'],
        ['p3', 'p7'],
      ],
    },
  ])('$n players', ({ n, pairs }) => {
    const session = stub(0xfffffff0);
    seedBracketRound(
      session,
      Array.from({ length: n }, (_, i) => `p${i}`),
      1,
    );
    expect(session.matches.map((m) => m.players)).toEqual(pairs);
    expect(session.matches.map((m) => m.winnerId)).toEqual(pairs.map(([a, b]) => (b === null ? a : null)));
    expect(session.matches.map((m) => m.seed)).toEqual(pairs.map((_, i) => (0xfffffff0 + 8191 + 127 * i) % 2 ** 32));
    expect(session.matches.map((m) => m.id)).toEqual(pairs.map((_, i) => `ABCD1234-r1-m${i}`));
  });

  it('finishes the draft with one id left', () => {
    const session = stub(1);
    seedBracketRound(session, ['p3'], 3);
    expect(session).toMatchObject({ phase: 'finished', championId: 'p3', matches: [] });
  });
});

describe('draftViewFor', () => {
  const s = act(act(createDraft('V', HOST, { name: 'View', size: 2 }, 1, cards(90)), GUEST, { type: 'join' }), HOST, {
    type: 'start',
  });

  it('hides the stock, the other pack, the pending picks and the seed', () => {
    const view = draftViewFor(s, 'u2');
    for (const hidden of ['stock', 'packs', 'pending', 'seed']) expect(view).not.toHaveProperty(hidden);
    expect(view.pack).toEqual(s.packs[1]);
    expect(view.me).toEqual(s.players[1]);
    expect(view.players[0]).toEqual({ id: 'u1', name: 'Host', avatar: 'HO', bot: false, ready: false, poolCount: 0 });
    expect(view.waitingFor).toEqual(['Host', 'guest']);
    view.pack.pop();
    expect(s.packs[1]).toHaveLength(15);
  });

  it('refuses somebody who is not a player', () => {
    expect(() => draftViewFor(s, 'u9')).toThrow('Join the lobby to view this draft.');
  });
});
