// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { tableWith } from '../fixtures';
import { CardMenu } from './CardMenu';
import { ZoneMenu } from './ZoneMenu';

vi.mock('./catalogFace', () => ({
  useCatalogFace: (name: string) =>
    name === 'Ox'
      ? { oracleText: 'When this enters, create a Treasure token. Draw two cards.', power: '2', toughness: '3' }
      : undefined,
}));

afterEach(cleanup);

const table = tableWith({ p1: { battlefield: ['Ox', 'Elk'], hand: ['Bear'], graveyard: ['Yak', 'Gnu'] }, p2: {} });

function openCardMenu(cardId: string, selection: ReadonlySet<string> = new Set(), state = table) {
  const calls = { dispatch: vi.fn(), onClose: vi.fn(), openPrompt: vi.fn(), chooseArtwork: vi.fn() };
  render(<CardMenu state={state} card={state.cards[cardId]} x={10} y={10} selection={selection} {...calls} />);
  return calls;
}

const button = (name: string) => screen.getByRole('button', { name });

describe('card menu', () => {
  it('acts on every selected card from the group block and closes', () => {
    const calls = openCardMenu('p1-card-0', new Set(['p1-card-0', 'p1-card-1']));
    expect(screen.getByText('2 cards selected')).toBeTruthy();
    fireEvent.click(button('Tap selected'));
    expect(calls.dispatch.mock.calls.map(([action]) => action)).toEqual([
      { type: 'TAP_CARD', cardId: 'p1-card-0' },
      { type: 'TAP_CARD', cardId: 'p1-card-1' },
    ]);
    expect(calls.onClose).toHaveBeenCalledTimes(1);
  });

  it('offers the quick actions of the rules text for the owner', () => {
    const calls = openCardMenu('p1-card-0');
    expect(screen.getByText('From card text · manual')).toBeTruthy();
    fireEvent.click(button('Create a Treasure token'));
    fireEvent.click(button('Draw 2 cards'));
    expect(calls.dispatch.mock.calls.map(([action]) => action)).toEqual([
      { type: 'CREATE_TOKEN', playerId: 'p1', name: 'Treasure', count: 1, power: null, toughness: null },
      { type: 'DRAW_CARD', playerId: 'p1', count: 2 },
    ]);
  });

  it('keeps the menu open for counter steps and closes it for a dialog', () => {
    const calls = openCardMenu('p1-card-0');
    fireEvent.click(button('Add a +1/+1 counter'));
    fireEvent.click(button('P+'));
    expect(calls.dispatch.mock.calls.map(([action]) => action)).toEqual([
      { type: 'ADD_COUNTER', cardId: 'p1-card-0', delta: 1 },
      { type: 'MODIFY_POWER_TOUGHNESS', cardId: 'p1-card-0', power: 1, toughness: 0 },
    ]);
    expect(calls.onClose).not.toHaveBeenCalled();
    fireEvent.click(button('Set power / toughness…'));
    expect(calls.onClose).toHaveBeenCalledTimes(1);
    expect(calls.openPrompt.mock.calls[0][0]).toMatchObject({ title: 'Set power / toughness', description: 'Ox' });
  });

  it('sends a hand card to the battlefield with its cost, and leaves battlefield items out', () => {
    const calls = openCardMenu('p1-card-2');
    expect(screen.queryByRole('button', { name: /^Tap/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Give control to…' })).toBeNull();
    fireEvent.click(button('Move to battlefield'));
    expect(calls.dispatch).toHaveBeenCalledWith({
      type: 'MOVE_CARD',
      cardId: 'p1-card-2',
      zone: 'battlefield',
      x: 50,
      y: 50,
      manaCost: '',
    });
  });

  it('hands the card to the artwork picker', () => {
    const calls = openCardMenu('p1-card-1');
    fireEvent.click(button('Choose artwork / edition'));
    expect(calls.chooseArtwork).toHaveBeenCalledWith('p1-card-1');
    expect(calls.onClose).toHaveBeenCalledTimes(1);
  });

  it('stays open on "Attach to…" when no other battlefield card exists', () => {
    const alone = tableWith({ p1: { battlefield: ['Elk'] }, p2: {} });
    const calls = openCardMenu('p1-card-0', new Set(), alone);
    fireEvent.click(button('Attach to…'));
    expect(calls.onClose).not.toHaveBeenCalled();
    expect(calls.openPrompt).not.toHaveBeenCalled();
  });
});

describe('zone menu', () => {
  it('offers the top card and whole-zone moves of the graveyard', () => {
    const calls = { dispatch: vi.fn(), onClose: vi.fn(), openPrompt: vi.fn(), viewZone: vi.fn() };
    render(<ZoneMenu state={table} zone="graveyard" x={0} y={0} now={() => 5} {...calls} />);
    const menu = screen.getByRole('region', { name: 'Graveyard actions' });
    expect(within(menu).getByText('2 cards')).toBeTruthy();
    const labels = within(menu)
      .getAllByRole('button')
      .map((b) => b.textContent);
    expect(labels).toEqual([
      'View graveyard',
      'Top card to hand',
      'Top card to battlefield',
      'Top card on library',
      'Top card under library',
      'Top card to exile',
      'All on top of library',
      'All under library',
      'All to hand',
      'All to exile',
    ]);
    fireEvent.click(button('Top card on library'));
    expect(calls.dispatch).toHaveBeenCalledWith({
      type: 'MOVE_CARD',
      cardId: 'p1-card-4',
      zone: 'library',
      placement: 'top',
    });
  });
});
