import { describe, expect, it } from 'vitest';
import { catalogRecords, preferLargeImages, toCatalogCard } from './catalogCard';
import { delver, fireIce, noImage, soldierToken } from './fixtures';

const pick = (keys: string[]) => (record: object) =>
  Object.fromEntries(keys.map((key) => [key, (record as Record<string, unknown>)[key]]));

describe('catalog records of one card', () => {
  it('gives a split card a record for the whole card and one per half, each naming the other half', () => {
    const records = catalogRecords(fireIce).map(
      pick(['nameLower', 'name', 'manaCost', 'typeLine', 'oracleText', 'otherFaceName', 'imageUrl']),
    );
    expect(records).toEqual([
      {
        nameLower: 'fire // ice',
        name: 'Fire',
        manaCost: '{1}{R} // {1}{U}',
        typeLine: 'Instant',
        oracleText: 'Fire deals 2 damage divided as you choose.',
        otherFaceName: 'Ice',
        imageUrl: 'https://img.test/large/fire-ice.jpg',
      },
      {
        nameLower: 'fire',
        name: 'Fire',
        manaCost: '{1}{R} // {1}{U}',
        typeLine: 'Instant',
        oracleText: 'Fire deals 2 damage divided as you choose.',
        otherFaceName: 'Ice',
        imageUrl: 'https://img.test/large/fire-ice.jpg',
      },
      {
        nameLower: 'ice',
        name: 'Ice',
        manaCost: '{1}{R} // {1}{U}',
        typeLine: 'Instant',
        oracleText: 'Tap target permanent. Draw a card.',
        otherFaceName: 'Fire',
        imageUrl: 'https://img.test/large/fire-ice.jpg',
      },
    ]);
  });

  it('takes type, power and images of a double-faced card from the chosen face, costs from the card first', () => {
    const [whole, front, back] = catalogRecords(delver);
    expect(whole).toEqual({
      name: 'Delver of Secrets',
      nameLower: 'delver of secrets // insectile aberration',
      manaCost: '{U}',
      colorIdentity: ['U'],
      typeLine: 'Creature — Human Wizard',
      oracleText: 'Transform it.',
      power: '1',
      toughness: '1',
      imageUrl: 'https://img.test/normal/delver-front.jpg',
      otherFaceName: 'Insectile Aberration',
      otherFaceImageUrl: 'https://img.test/large/delver-back.jpg',
      printingId: 'p-delver',
      setCode: 'ISD',
      setName: 'Innistrad',
      collectorNumber: '51',
      releasedAt: '2011-09-30',
      artist: 'Artist Two',
    });
    expect(Object.keys(whole)).toEqual([
      'name',
      'nameLower',
      'manaCost',
      'colorIdentity',
      'typeLine',
      'oracleText',
      'power',
      'toughness',
      'imageUrl',
      'otherFaceName',
      'otherFaceImageUrl',
      'printingId',
      'setCode',
      'setName',
      'collectorNumber',
      'releasedAt',
      'artist',
    ]);
    expect(front).toEqual({ ...whole, nameLower: 'delver of secrets' });
    expect(
      pick(['name', 'manaCost', 'typeLine', 'power', 'toughness', 'imageUrl', 'otherFaceName', 'otherFaceImageUrl'])(
        back,
      ),
    ).toEqual({
      name: 'Insectile Aberration',
      manaCost: '',
      typeLine: 'Creature — Human Insect',
      power: '3',
      toughness: '2',
      imageUrl: 'https://img.test/large/delver-back.jpg',
      otherFaceName: 'Delver of Secrets',
      otherFaceImageUrl: 'https://img.test/normal/delver-front.jpg',
    });
  });

  it.each([
    {
      name: 'a card without image',
      card: noImage,
      want: { imageUrl: null, otherFaceImageUrl: null, power: null, manaCost: '{0}', setCode: 'LEA' },
    },
    {
      name: 'a token with only a normal image',
      card: soldierToken,
      want: {
        imageUrl: 'https://img.test/normal/soldier.jpg',
        manaCost: '',
        power: '1',
        toughness: '1',
        releasedAt: '',
      },
    },
  ])('builds one record for $name, with no other face', ({ card, want }) => {
    const records = catalogRecords(card);
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject(want);
    expect('otherFaceName' in records[0]).toBe(false);
  });

  it('keys an answer under the name asked for, and skips what is not a card', () => {
    expect(toCatalogCard(fireIce, 'ICE')).toMatchObject({ nameLower: 'ice', name: 'Ice', otherFaceName: 'Fire' });
    expect([null, 7, 'card', [fireIce]].flatMap(catalogRecords)).toEqual([]);
    expect(toCatalogCard({ name: 42, set: ['x'], color_identity: ['G', 3], card_faces: 'none' })).toMatchObject({
      name: '',
      nameLower: '',
      setCode: '',
      colorIdentity: ['G'],
    });
  });
});

describe('preferLargeImages', () => {
  it('rewrites the first small or normal size of both images to large', () => {
    const record = toCatalogCard(delver);
    expect(preferLargeImages(record)).toMatchObject({
      imageUrl: 'https://img.test/large/delver-front.jpg',
      otherFaceImageUrl: 'https://img.test/large/delver-back.jpg',
    });
    expect(preferLargeImages({ ...record, imageUrl: 'https://img.test/small/a/normal/b.jpg' }).imageUrl).toBe(
      'https://img.test/large/a/large/b.jpg',
    );
  });

  it('returns the very same record when nothing changes', () => {
    const record = toCatalogCard(noImage);
    expect(preferLargeImages(record)).toBe(record);
  });
});
