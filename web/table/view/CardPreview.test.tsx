// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CatalogCard } from '../../catalog';
import { tableWith } from '../fixtures';
import { CardPreview } from './CardPreview';

// The catalog's answer for a name, given by each test when it chooses.
const catalog = vi.hoisted(() => ({ answer: (_value: unknown) => {} }));
vi.mock('../../catalog/lookupCard', () => ({
  lookupCard: () => new Promise((resolve) => (catalog.answer = resolve)),
}));

afterEach(cleanup);

const NO_LIBRARY = 'Card artwork becomes available after installing the card library.';
const state = tableWith({ p1: { battlefield: ['Sol Ring'] }, p2: {} });
const card = state.cards['p1-card-0'];

describe('the table card preview while the catalog is asked', () => {
  it.each([
    { name: 'no card', answer: null, text: NO_LIBRARY },
    { name: 'the card', answer: { name: 'Sol Ring', oracleText: '{T}: Add {C}{C}.' }, text: '{T}: Add {C}{C}.' },
  ])('says nothing of the library until the catalog answers $name', async ({ answer, text }) => {
    render(<CardPreview card={card} localPlayerId="p1" pinned={false} onUnpin={() => {}} />);
    const preview = screen.getByRole('region', { name: 'Card preview' });
    expect(preview.textContent).toContain('Sol Ring');
    expect(preview.textContent).not.toContain(NO_LIBRARY);
    await act(async () => catalog.answer(answer as CatalogCard | null));
    expect(preview.textContent).toContain(text);
  });
});
