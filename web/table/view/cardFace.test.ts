import { describe, expect, it } from 'vitest';
import { newCard } from '../card';
import type { TableCard } from '../types';
import { cardLabel, cardMarks, faceImage, shownPowerToughness, typeLine } from './cardFace';
import { safeArtworkUrl, safeAvatarImage } from './urls';

const card = (extra: Partial<TableCard>): TableCard => ({
  ...newCard({ id: 'c', ownerId: 'p1', name: 'Thing', manaCost: '', zone: 'battlefield', order: 0, revealed: true }),
  ...extra,
});

describe('type line without catalog data', () => {
  it.each([
    { name: 'token without power', extra: { token: true, name: 'Treasure' }, line: 'Token — Treasure' },
    {
      name: 'token with power',
      extra: { token: true, name: 'Soldier', power: 1, toughness: 1 },
      line: 'Token Creature — Soldier',
    },
    { name: 'Command Tower', extra: { name: 'Command Tower' }, line: 'Land' },
    { name: 'other card without power', extra: { name: 'Divination' }, line: 'Spell' },
    { name: 'card with power', extra: { power: 2, toughness: 2 }, line: 'Creature' },
  ])('$name', ({ extra, line }) => expect(typeLine(card(extra))).toBe(line));
  it('prefers the catalog and reads its printed power', () => {
    expect(typeLine(card({}), { typeLine: 'Artifact' })).toBe('Artifact');
    expect(typeLine(card({}), { power: '3' })).toBe('Creature');
    expect(typeLine(card({}), { power: '*' })).toBe('Spell');
  });
});

describe('power and toughness', () => {
  it.each([
    { name: 'plain card shows none', extra: { power: 2, toughness: 2 }, shown: null },
    { name: '1/1 token with 2 counters', extra: { token: true, power: 1, toughness: 1, counters: 2 }, shown: '3/3' },
    { name: 'counters without power', extra: { counters: 2 }, shown: null },
    { name: 'modifier', extra: { power: 2, toughness: 3, powerModifier: -1 }, shown: '1/3' },
  ])('$name', ({ extra, shown }) => expect(shownPowerToughness(card(extra))).toBe(shown));
  it('takes numeric catalog values and ignores an asterisk', () => {
    expect(shownPowerToughness(card({ counters: 1 }), { power: '2', toughness: '2' })).toBe('3/3');
    expect(shownPowerToughness(card({ counters: 1 }), { power: '*', toughness: '2' })).toBeNull();
  });
});

it('lists the marks', () => {
  expect(
    cardMarks(card({ counters: 2, namedCounters: { loyalty: 3, charge: 1 }, annotation: 'x', attachedTo: 'd' })),
  ).toEqual({
    counters: '+1/+1 ×2',
    named: 'loyalty 3 · charge 1',
    annotation: 'x',
    attached: true,
  });
});

describe('names and pictures from other players', () => {
  it("hides the name of another player's face-down card, never the owner's", () => {
    expect(cardLabel(card({ faceDown: true, ownerId: 'p2', tapped: true }), 'p1')).toBe('Face-down card, tapped');
    expect(cardLabel(card({ faceDown: true }), 'p1')).toBe('Thing');
  });
  it.each([
    ['https://cards.example/a.jpg', true],
    ['http://cards.example/a.jpg', false],
    ['javascript:alert(1)', false],
    ['data:image/png;base64,AAAA', false],
    ['/local.png', false],
  ])('artwork %s shown: %s', (url, shown) => {
    expect(safeArtworkUrl(url) !== undefined).toBe(shown);
    expect(faceImage(card({ artworkUrl: url }))?.src).toBe(shown ? url : undefined);
  });
  it.each([
    ['data:image/png;base64,AAAA', true],
    ['https://example.com/a.png', false],
    ['data:text/html,<b>x</b>', false],
  ])('avatar %s shown: %s', (image, shown) => expect(safeAvatarImage(image) !== undefined).toBe(shown));
  it('shows the back face of a transformed card', () => {
    const face = faceImage(
      card({ transformed: true, artworkUrl: 'https://a/f.jpg', backArtworkUrl: 'https://a/b.jpg' }),
      { otherFaceName: 'Back' },
    );
    expect(face).toEqual({ src: 'https://a/b.jpg', alt: 'Back' });
  });
});
