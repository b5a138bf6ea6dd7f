// A small set of cards in the card service's JSON shape, one of each kind the catalog treats apart.
const images = (id: string) => ({
  small: `https://img.test/small/${id}.jpg`,
  normal: `https://img.test/normal/${id}.jpg`,
  large: `https://img.test/large/${id}.jpg`,
});

/** A split card: both halves on one face of the card, one image for the whole card. */
export const fireIce = {
  id: 'p-fire-ice',
  name: 'Fire // Ice',
  mana_cost: '{1}{R} // {1}{U}',
  color_identity: ['R', 'U'],
  type_line: 'Instant // Instant',
  set: 'mh2',
  set_name: 'Modern Horizons 2',
  collector_number: '290',
  released_at: '2021-06-18',
  artist: 'Artist One',
  image_uris: images('fire-ice'),
  card_faces: [
    {
      name: 'Fire',
      mana_cost: '{1}{R}',
      type_line: 'Instant',
      oracle_text: 'Fire deals 2 damage divided as you choose.',
    },
    { name: 'Ice', mana_cost: '{1}{U}', type_line: 'Instant', oracle_text: 'Tap target permanent. Draw a card.' },
  ],
};

/** A double-faced card: each face has its own image and the card has none. */
export const delver = {
  id: 'p-delver',
  name: 'Delver of Secrets // Insectile Aberration',
  color_identity: ['U'],
  type_line: 'ignored',
  set: 'isd',
  set_name: 'Innistrad',
  collector_number: '51',
  released_at: '2011-09-30',
  artist: 'Artist Two',
  card_faces: [
    {
      name: 'Delver of Secrets',
      mana_cost: '{U}',
      type_line: 'Creature — Human Wizard',
      oracle_text: 'Transform it.',
      power: '1',
      toughness: '1',
      image_uris: { normal: 'https://img.test/normal/delver-front.jpg' },
    },
    {
      name: 'Insectile Aberration',
      mana_cost: '',
      type_line: 'Creature — Human Insect',
      oracle_text: 'Flying',
      power: '3',
      toughness: '2',
      image_uris: images('delver-back'),
    },
  ],
};

/** A card whose record carries no image address. */
export const noImage = {
  id: 'p-mox',
  name: 'Mox Pearl',
  mana_cost: '{0}',
  color_identity: ['W'],
  type_line: 'Artifact',
  oracle_text: '{T}: Add {W}.',
  set: 'lea',
  set_name: 'Limited Edition Alpha',
  collector_number: '263',
  released_at: '1993-08-05',
  artist: 'Artist Three',
};

/** A token: power and toughness on the card, no mana cost, only a normal-size image. */
export const soldierToken = {
  id: 'p-soldier',
  name: 'Soldier',
  type_line: 'Token Creature — Soldier',
  oracle_text: '',
  power: '1',
  toughness: '1',
  color_identity: ['W'],
  set: 'tm21',
  set_name: 'Core Set 2021 Tokens',
  collector_number: '2',
  artist: 'Artist Four',
  image_uris: { normal: 'https://img.test/normal/soldier.jpg' },
};

/** Cards whose names share a prefix, for the name search. */
export const lightCards = [
  'Lightning Bolt',
  'Lightning Helix',
  'Light Up the Stage',
  'Lightmine Field',
  'Lighthouse Chronologist',
].map((name, index) => ({
  id: `p-light-${index}`,
  name,
  set: 'tst',
  set_name: 'Test Set',
  image_uris: images(`light-${index}`),
}));

export const fixtureCards = [fireIce, delver, noImage, soldierToken, ...lightCards];
