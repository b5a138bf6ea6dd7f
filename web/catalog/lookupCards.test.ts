// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { gzipSync } from 'node:zlib';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fixtureCards, noImage } from './fixtures';
import { installCardCatalog } from './installCardCatalog';
import { lookupCards } from './lookupCards';
import { setArtworkOverride } from './setArtworkOverride';
import { chunkedBody, fakeCardService, json, jsonLines, resetCatalog } from './testing';

const FILE = 'https://files.test/oracle-cards.jsonl.gz';

async function installFixture() {
  fakeCardService({
    '/bulk-data': () => json({ data: [{ type: 'oracle_cards', jsonl_download_uri: FILE, updated_at: 'x' }] }),
    [FILE]: () => new Response(chunkedBody(gzipSync(jsonLines(fixtureCards)))),
  });
  await installCardCatalog(() => undefined);
}

describe('lookupCards', () => {
  beforeEach(resetCatalog);

  it('reads every stored name in one connection and sends the rest the way of lookupCard', async () => {
    await installFixture();
    const named = vi.fn(() => json({ ...noImage, image_uris: { normal: 'https://img.test/normal/mox.jpg' } }));
    fakeCardService({ '/cards/named': named });
    const bolt = (await lookupCards(['Lightning Bolt'])).get('lightning bolt')!;
    await setArtworkOverride('Lightning Helix', { ...bolt, imageUrl: 'https://img.test/normal/chosen.jpg' });
    const open = vi.spyOn(indexedDB, 'open');

    const found = await lookupCards([
      'Lightning Bolt',
      'LIGHTNING BOLT',
      'Light Up the Stage',
      'Lightning Helix',
      'Mox Pearl',
      'Insectile Aberration',
    ]);
    expect([...found.keys()]).toEqual([
      'lightning helix',
      'lightning bolt',
      'light up the stage',
      'insectile aberration',
      'mox pearl',
    ]);
    expect(found.get('lightning bolt')).toMatchObject({ name: 'Lightning Bolt' });
    expect(found.get('lightning helix')?.imageUrl).toBe('https://img.test/large/chosen.jpg');
    expect(found.get('mox pearl')).toMatchObject({
      nameLower: 'mox pearl',
      imageUrl: 'https://img.test/normal/mox.jpg',
    });
    // One open for the batch; only the name without a stored image opens again, through lookupCard.
    expect(open).toHaveBeenCalledTimes(2);
    expect(named).toHaveBeenCalledTimes(1);
  });

  it('answers null for names nobody knows and opens nothing when no catalog is installed', async () => {
    fakeCardService({ '/cards/named': () => json({ object: 'error' }, 404) });
    const open = vi.spyOn(indexedDB, 'open');
    expect(await lookupCards(['Nothing Here', 'nothing here'])).toEqual(new Map([['nothing here', null]]));
    expect(open).not.toHaveBeenCalled();
  });
});
