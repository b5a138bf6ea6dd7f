// @vitest-environment jsdom
import { fireEvent } from '@testing-library/dom';
import { act, cleanup, render } from '@testing-library/react';
import { createElement, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTitleTooltips, TOOLTIP_DELAY_MS } from './titleTooltips';

let stop: () => void = () => undefined;
let rect = { left: 10, top: 10, width: 40, height: 20 };

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'],
  });
  rect = { left: 10, top: 10, width: 40, height: 20 };
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(
    () => ({ ...rect, right: rect.left + rect.width, bottom: rect.top + rect.height, x: 0, y: 0 }) as DOMRect,
  );
  document.body.innerHTML = `
    <main>
      <button id="icon" title="Enter fullscreen"><svg></svg></button>
      <button id="named" title="Choose commander artwork">Change artwork</button>
      <span id="plain">no tip</span>
    </main>`;
  stop = installTitleTooltips(document);
});
afterEach(() => {
  stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

const el = (id: string) => document.getElementById(id)!;
const tip = () => document.querySelector('[role="tooltip"]');
const rest = (id: string) => {
  fireEvent.pointerOver(el(id));
  vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
};

describe('title tooltips', () => {
  it('shows the title after the pointer rests, holding it from the engine, and gives it back on leaving', () => {
    fireEvent.pointerOver(el('icon'));
    // Empty, so the engine shows nothing of it, nor of an outer element's title.
    expect(el('icon').getAttribute('title')).toBe('');
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS - 1);
    expect(tip()).toBeNull();
    vi.advanceTimersByTime(1);
    expect(tip()?.textContent).toBe('Enter fullscreen');
    // Named by its title alone: named by aria-label while the title is held.
    expect(el('icon').getAttribute('aria-label')).toBe('Enter fullscreen');

    fireEvent.pointerOut(el('icon'), { relatedTarget: el('plain') });
    expect(tip()).toBeNull();
    expect(el('icon').getAttribute('title')).toBe('Enter fullscreen');
    expect(el('icon').hasAttribute('aria-label')).toBe(false);
  });

  it('keeps the name of an element named by its content', () => {
    rest('named');
    expect(tip()?.textContent).toBe('Choose commander artwork');
    expect(el('named').hasAttribute('aria-label')).toBe(false);
  });

  it.each([
    { what: 'its element leaves the page', change: () => el('icon').remove() },
    { what: 'its element moves', change: () => (rect = { ...rect, left: 300 }) },
    { what: 'its element changes size', change: () => (rect = { ...rect, width: 44 }) },
    { what: 'the document changes fullscreen', change: () => fireEvent(document, new Event('fullscreenchange')) },
    { what: 'the window is resized', change: () => fireEvent(window, new Event('resize')) },
    { what: 'the page scrolls', change: () => fireEvent.scroll(el('plain')) },
    { what: 'a button is pressed', change: () => fireEvent.pointerDown(el('icon')) },
    { what: 'a key is pressed', change: () => fireEvent.keyDown(document.body, { key: 'F11' }) },
  ])('goes when $what, without the pointer moving', ({ change }) => {
    rest('icon');
    expect(tip()).not.toBeNull();
    change();
    vi.advanceTimersByTime(20);
    expect(tip()).toBeNull();
    // Nor does it come back while the pointer stays.
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS * 2);
    expect(tip()).toBeNull();
  });

  it('gives the title back to an element that left the page', () => {
    const icon = el('icon');
    rest('icon');
    icon.remove();
    vi.advanceTimersByTime(20);
    expect(icon.getAttribute('title')).toBe('Enter fullscreen');
  });

  it('takes a title set again while held, and keeps it from the engine', async () => {
    rest('icon');
    el('icon').setAttribute('title', 'Exit fullscreen');
    await Promise.resolve();
    expect(tip()?.textContent).toBe('Exit fullscreen');
    expect(el('icon').getAttribute('title')).toBe('');
    fireEvent.pointerOut(el('icon'), { relatedTarget: el('plain') });
    expect(el('icon').getAttribute('title')).toBe('Exit fullscreen');
  });

  it('moves from one element to the next, and gives every title back when stopped', () => {
    rest('icon');
    fireEvent.pointerOver(el('named'));
    expect(el('icon').getAttribute('title')).toBe('Enter fullscreen');
    expect(tip()).toBeNull();
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(tip()?.textContent).toBe('Choose commander artwork');
    stop();
    expect(tip()).toBeNull();
    expect(el('named').getAttribute('title')).toBe('Choose commander artwork');
  });

  it('keeps the name a field has from its label: the hint title stays a hint', () => {
    document.body.insertAdjacentHTML(
      'beforeend',
      `<label for="code">Reset code</label><input id="code" title="The six digits from the e-mail">
       <label>Wrapped <input id="wrapped" title="A hint"></label>`,
    );
    for (const id of ['code', 'wrapped']) {
      rest(id);
      expect(tip()?.textContent).toBe(el(id).id === 'code' ? 'The six digits from the e-mail' : 'A hint');
      expect(el(id).hasAttribute('aria-label')).toBe(false);
    }
  });

  it("shows an inner element's own title over its titled container, and the container's again outside it", () => {
    document.body.insertAdjacentHTML(
      'beforeend',
      `<div id="tile" title="Grizzly Bears">art <span id="counters" title="+1/+1 counters: 2">2</span></div>`,
    );
    rest('tile');
    expect(tip()?.textContent).toBe('Grizzly Bears');
    fireEvent.pointerOut(el('tile'), { relatedTarget: el('counters') });
    fireEvent.pointerOver(el('counters'));
    // Both held from the engine: the inner one emptied, the outer one given back.
    expect(el('counters').getAttribute('title')).toBe('');
    expect(el('tile').getAttribute('title')).toBe('Grizzly Bears');
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(tip()?.textContent).toBe('+1/+1 counters: 2');

    fireEvent.pointerOut(el('counters'), { relatedTarget: el('tile') });
    fireEvent.pointerOver(el('tile'));
    expect(el('counters').getAttribute('title')).toBe('+1/+1 counters: 2');
    vi.advanceTimersByTime(TOOLTIP_DELAY_MS);
    expect(tip()?.textContent).toBe('Grizzly Bears');
  });

  it('gives the title back when the pointer comes over another element with no pointerout first', () => {
    rest('icon');
    fireEvent.pointerOver(el('plain'));
    expect(tip()).toBeNull();
    expect(el('icon').getAttribute('title')).toBe('Enter fullscreen');
  });

  it.each([
    { when: 'once the change is reported', settle: () => Promise.resolve() },
    { when: 'in the same task as the change', settle: () => undefined },
  ])('leaves out a title the screen removed while held, $when', async ({ settle }) => {
    rest('icon');
    el('icon').removeAttribute('title');
    await settle();
    fireEvent.pointerOut(el('icon'), { relatedTarget: el('plain') });
    expect(el('icon').hasAttribute('title')).toBe(false);
    expect(el('icon').hasAttribute('aria-label')).toBe(false);
    expect(tip()).toBeNull();
  });

  it("follows a component's title while held: a new one is held, a dropped one stays dropped", async () => {
    let setTitle: (title: string | undefined) => void = () => undefined;
    function Tile() {
      const [title, set] = useState<string | undefined>('Attack with Grizzly Bears');
      setTitle = set;
      return createElement('button', { id: 'tile', title }, 'Grizzly Bears');
    }
    render(createElement(Tile), { container: document.querySelector('main')! });
    rest('tile');
    expect(tip()?.textContent).toBe('Attack with Grizzly Bears');

    await act(async () => setTitle(undefined));
    expect(tip()).toBeNull();
    await act(async () => setTitle('Block with Grizzly Bears'));
    expect(el('tile').getAttribute('title')).toBe('');
    await act(async () => setTitle(undefined));
    fireEvent.pointerOut(el('tile'), { relatedTarget: el('plain') });
    expect(el('tile').hasAttribute('title')).toBe(false);
    expect(el('tile').hasAttribute('aria-label')).toBe(false);
    cleanup();
  });
});
