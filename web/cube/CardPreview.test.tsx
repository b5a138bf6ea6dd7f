// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CardPreview } from './CardPreview';

// The catalog's answer for a name, given by each test when it chooses.
const catalog = vi.hoisted(() => ({ answer: (_value: unknown) => {} }));
vi.mock('../catalog/lookupCard', () => ({
  lookupCard: () => new Promise((resolve) => (catalog.answer = resolve)),
}));

afterEach(cleanup);

describe('the draft card preview while the catalog is asked', () => {
  it.each([
    { name: 'no card', answer: null, text: 'Card text unavailable.' },
    {
      name: 'the card',
      answer: { name: 'Sol Ring', typeLine: 'Artifact', oracleText: '{T}: Add {C}{C}.' },
      text: '{T}: Add {C}{C}.',
    },
  ])('says nothing of the text until the catalog answers $name', async ({ answer, text }) => {
    render(<CardPreview name="Sol Ring" />);
    const preview = screen.getByRole('complementary', { name: 'Card preview' });
    expect(preview.textContent).toBe('Card previewSol Ring');
    await act(async () => catalog.answer(answer));
    expect(preview.textContent).toContain(text);
  });
});
