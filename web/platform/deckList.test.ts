import { describe, expect, it } from 'vitest';
import { normalizeDeckEntries, parseDeckList } from './deckList';
import { createPlatform } from './createPlatform';
import { fakeEnvironment } from './testing/fakeEnvironment';

describe('parseDeckList', () => {
  it.each([
    { name: 'count and name', text: '1 Sol Ring', cards: [{ name: 'Sol Ring', quantity: 1 }] },
    { name: 'count with x', text: '2x Sol Ring', cards: [{ name: 'Sol Ring', quantity: 2 }] },
    { name: 'count with X', text: '3X Sol Ring', cards: [{ name: 'Sol Ring', quantity: 3 }] },
    { name: 'set code and number dropped', text: '2x Sol Ring (C21) 263', cards: [{ name: 'Sol Ring', quantity: 2 }] },
    {
      name: 'set code without number kept in name',
      text: '1 Sol Ring (C21)',
      cards: [{ name: 'Sol Ring (C21)', quantity: 1 }],
    },
    {
      name: 'name with comma and apostrophe',
      text: "1 Atraxa, Praetors' Voice",
      cards: [{ name: "Atraxa, Praetors' Voice", quantity: 1 }],
    },
    { name: 'tabs and padding', text: '\t4\tIsland  \t', cards: [{ name: 'Island', quantity: 4 }] },
    { name: 'count of 0 kept', text: '0 Island', cards: [{ name: 'Island', quantity: 0 }] },
    {
      name: 'CRLF lines, comments, headings and blank lines skipped',
      text: '// main\r\nCommander:\r\ncommander\r\nCOMMANDER:\r\n\r\n1 Sol Ring\r\n  \r\n10 Island\r\n',
      cards: [
        { name: 'Sol Ring', quantity: 1 },
        { name: 'Island', quantity: 10 },
      ],
    },
    {
      name: 'repeated names added in first order; case kept apart',
      text: '2 Island\n1 Forest\n3 Island\n1 island',
      cards: [
        { name: 'Island', quantity: 5 },
        { name: 'Forest', quantity: 1 },
        { name: 'island', quantity: 1 },
      ],
    },
  ])('$name', ({ text, cards }) => expect(parseDeckList(text)).toEqual(cards));

  it.each([
    { text: 'Sol Ring', error: 'Could not read deck line 1: "Sol Ring"' },
    { text: '1 Sol Ring\n  x2 Island  ', error: 'Could not read deck line 2: "x2 Island"' },
    { text: '1Sol Ring', error: 'Could not read deck line 1: "1Sol Ring"' },
    { text: '-1 Island', error: 'Could not read deck line 1: "-1 Island"' },
    { text: 'Commander: Atraxa', error: 'Could not read deck line 1: "Commander: Atraxa"' },
    // Blank, comment and heading lines count, so the number is the line the user sees.
    { text: '// main\r\n1 Sol Ring\n\ncommander\n3', error: 'Could not read deck line 5: "3"' },
  ])('refuses $text with $error', ({ text, error }) => {
    expect(() => parseDeckList(text)).toThrow(error);
  });

  it.each(['', '\n\n', '// only a comment\ncommander:'])('refuses a list without cards: %j', (text) => {
    expect(() => parseDeckList(text)).toThrow('Paste at least one card line.');
  });
});

describe('normalizeDeckEntries', () => {
  it('merges names that differ in case into the first, rounding quantities down', () => {
    expect(
      normalizeDeckEntries([
        { name: 'Sol Ring', quantity: 1 },
        { name: ' sol ring ', quantity: 2.7 },
        { name: '  ', quantity: 3 },
        { name: 'Island', quantity: 0.9 },
        { name: 'Forest', quantity: -2 },
        { name: 'Swamp', quantity: Number.NaN },
        { name: ' Plains ', quantity: 2 },
      ]),
    ).toEqual([
      { name: 'Sol Ring', quantity: 3 },
      { name: 'Plains', quantity: 2 },
    ]);
  });
});

describe('decks', () => {
  async function withDeckInLobby() {
    const fake = fakeEnvironment();
    const platform = createPlatform(fake.env);
    const owner = await platform.registerAccount('o@x.io', 'owner', 'Owner', 'password1');
    const deck = await platform.createDeck(
      owner.id,
      ' Elves ',
      ' Lathril, Blade of the Elves ',
      '1 Sol Ring\n30 Forest',
    );
    const lobby = await platform.createLobby(owner, {
      name: 'Table',
      format: 'Commander',
      privacy: 'public',
      maxPlayers: 2,
      spectatorsAllowed: false,
      startingLife: 40,
      password: '',
      description: '',
      bracket: 3,
    });
    await platform.lobbyAction(lobby.id, 'deck', { userId: owner.id, deck });
    await platform.lobbyAction(lobby.id, 'ready', { userId: owner.id, ready: true });
    return { ...fake, platform, owner, deck, lobby };
  }

  it('creates a trimmed Commander deck from a list', async () => {
    const { platform, owner, deck, now } = await withDeckInLobby();
    expect(deck).toMatchObject({
      ownerId: owner.id,
      name: 'Elves',
      commander: 'Lathril, Blade of the Elves',
      format: 'Commander',
      updatedAt: now(),
    });
    expect(deck.cards).toEqual([
      { name: 'Sol Ring', quantity: 1 },
      { name: 'Forest', quantity: 30 },
    ]);
    expect(await platform.decksOf(owner.id)).toEqual([deck]);
    expect(await platform.decksOf('user-other')).toEqual([]);
  });

  it.each([
    { name: 'a blank name', args: ['  ', 'C', '1 Island'], text: 'Deck name and commander are required.' },
    { name: 'a blank commander', args: ['N', ' ', '1 Island'], text: 'Deck name and commander are required.' },
    { name: 'an unreadable line', args: ['N', 'C', 'Island'], text: 'Could not read deck line 1: "Island"' },
  ])('refuses a deck with $name', async ({ args, text }) => {
    const { platform, owner } = await withDeckInLobby();
    await expect(platform.createDeck(owner.id, args[0], args[1], args[2])).rejects.toThrow(text);
  });

  it('updates a deck and the seats that chose it, keeping their cards', async () => {
    const { platform, owner, deck, lobby } = await withDeckInLobby();
    const updated = await platform.updateDeck(deck.id, owner.id, {
      name: 'Elves II',
      commander: 'Nia',
      cards: [
        { name: 'Sol Ring', quantity: 1 },
        { name: 'sol ring', quantity: 2.7 },
      ],
    });
    expect(updated.cards).toEqual([{ name: 'Sol Ring', quantity: 3 }]);
    const seat = (await platform.getLobby(lobby.id))!.players[0];
    expect(seat).toMatchObject({ deckId: deck.id, deckName: 'Elves II', commander: 'Nia', ready: false });
    expect(seat.cards).toEqual(deck.cards);
  });

  it.each([
    {
      name: 'another owner',
      owner: 'user-x',
      change: { name: 'N', commander: 'C', cards: [{ name: 'I', quantity: 1 }] },
      text: 'Deck not found.',
    },
    {
      name: 'no card left',
      owner: undefined,
      change: { name: 'N', commander: 'C', cards: [{ name: 'I', quantity: 0 }] },
      text: 'A deck must contain at least one card.',
    },
    {
      name: 'a blank name',
      owner: undefined,
      change: { name: ' ', commander: 'C', cards: [] },
      text: 'Deck name and commander are required.',
    },
  ])('refuses an update by $name', async ({ owner: ownerId, change, text }) => {
    const { platform, owner, deck } = await withDeckInLobby();
    await expect(platform.updateDeck(deck.id, ownerId ?? owner.id, change)).rejects.toThrow(text);
    expect((await platform.decksOf(owner.id))[0]).toEqual(deck);
  });

  it('deletes a deck and clears it from seats', async () => {
    const { platform, owner, deck, lobby } = await withDeckInLobby();
    await expect(platform.deleteDeck(deck.id, 'user-x')).rejects.toThrow('Deck not found.');
    await platform.deleteDeck(deck.id, owner.id);
    expect(await platform.decksOf(owner.id)).toEqual([]);
    expect((await platform.getLobby(lobby.id))!.players[0]).toMatchObject({
      deckId: null,
      deckName: null,
      commander: null,
      ready: false,
    });
  });
});
