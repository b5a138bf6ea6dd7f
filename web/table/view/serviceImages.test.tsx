// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ManaSymbol } from '../../catalog';
import { tableWith } from '../fixtures';
import { CardFace } from './CardFace';
import { forgetFailedImages } from '../../shared/ServiceImage';

beforeEach(forgetFailedImages);
afterEach(cleanup);

describe('a mana symbol whose image cannot load', () => {
  it('becomes a badge with its letter under the same name, and later symbols start as badges', () => {
    render(<ManaSymbol color="G" label="green mana" />);
    const image = screen.getByRole('img', { name: 'green mana' });
    expect(image.tagName).toBe('IMG');
    fireEvent.error(image);
    const badge = screen.getByRole('img', { name: 'green mana' });
    expect([badge.tagName, badge.textContent, badge.className]).toEqual([
      'SPAN',
      'G',
      'mana-symbol mana-symbol--badge mana-symbol--G',
    ]);

    // A pool entry drawn afterwards does not flash a broken image first; another colour still tries.
    render(<ManaSymbol color="G" label="green mana" />);
    render(<ManaSymbol color="U" label="blue mana" />);
    expect(screen.getAllByRole('img', { name: 'green mana' }).map((el) => el.tagName)).toEqual(['SPAN', 'SPAN']);
    expect(screen.getByRole('img', { name: 'blue mana' }).tagName).toBe('IMG');
  });

  it('stays out of the accessibility tree when it is decoration, and tries the image again once back online', () => {
    const { container } = render(<ManaSymbol color="W" />);
    fireEvent.error(container.querySelector('img')!);
    const badge = container.querySelector('.mana-symbol--badge')!;
    expect([badge.textContent, badge.getAttribute('aria-hidden'), badge.getAttribute('role')]).toEqual([
      'W',
      'true',
      null,
    ]);
    act(() => void window.dispatchEvent(new Event('online')));
    expect(container.querySelector('img')).not.toBeNull();
  });
});

it('draws the placeholder face of a card whose artwork cannot load', () => {
  const card = Object.values(tableWith({ p1: { battlefield: ['Llanowar Elves'] }, p2: {} }).cards).find(
    (c) => c.name === 'Llanowar Elves',
  )!;
  const { container } = render(
    <CardFace
      card={card}
      back={false}
      catalog={{ imageUrl: 'https://cards.example/elves.jpg', typeLine: 'Creature — Elf Druid' }}
    />,
  );
  fireEvent.error(screen.getByRole('img', { name: 'Llanowar Elves' }));
  expect(container.querySelector('img')).toBeNull();
  expect(container.querySelector('.card-placeholder')?.textContent).toBe('Llanowar ElvesMAGICCreature — Elf Druid');
});
