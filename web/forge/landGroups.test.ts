import { describe, expect, it } from 'vitest';
import { card, SEATS, seat, viewWith } from './fixtures';
import { battlefieldGroups, battlefieldNames, isLandType, orderedSeats } from './landGroups';

describe('board arrangement', () => {
  it.each([
    ['Basic Land — Forest', true],
    ['Artifact Land', true],
    ['Creature — Land Elemental', false],
    ['Legendary Creature — Elf', false],
    ['Landfall Enchantment', false],
  ])('%s is a land: %s', (typeLine, land) => expect(isLandType(typeLine)).toBe(land));

  it('keeps creature lands among the others, and puts the local lands last', () => {
    const cards = [
      card('1', 'Forest'),
      card('2', 'Dryad Arbor', { power: 1, toughness: 1 }),
      card('3', 'Elf', { power: 1, toughness: 1 }),
    ];
    const lands = new Set(['Forest', 'Dryad Arbor']);
    expect(battlefieldGroups(cards, lands, true).map((g) => g.map((c) => c.id))).toEqual([['2', '3'], ['1']]);
    expect(battlefieldGroups(cards, lands, false).map((g) => g.map((c) => c.id))).toEqual([['1'], ['2', '3']]);
    expect(battlefieldGroups([card('3', 'Elf')], lands, false)).toHaveLength(1);
  });

  it('never looks up face-down cards and moves the local seat last', () => {
    const view = viewWith();
    view.players![1].battlefield.push(card('50', 'Face down'));
    expect(battlefieldNames(view)).toEqual(['Forest', 'Grizzly Bears', 'Island', 'Serra Angel']);
    expect(orderedSeats([seat('u-ann', '1'), seat('u-bo', '2'), seat('u-cy', '3')], SEATS).map((s) => s.id)).toEqual([
      'u-bo',
      'u-cy',
      'u-ann',
    ]);
  });
});
