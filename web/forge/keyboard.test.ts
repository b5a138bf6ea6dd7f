// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { isPassKey } from './keyboard';

describe('the Space key', () => {
  document.body.innerHTML = `<div id="board"><span id="tile">x</span></div><button id="b">b</button><a id="a" href="#">a</a>
    <input id="i"><details><summary id="s">s</summary></details><div id="e" contenteditable="true"><span id="ei">e</span></div>`;
  const at = (id: string) => document.getElementById(id);
  const press = (extra: Record<string, unknown> = {}) => ({
    key: ' ',
    repeat: false,
    defaultPrevented: false,
    shiftKey: false,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    target: at('tile'),
    ...extra,
  });

  it('passes from the board', () => expect(isPassKey(press())).toBe(true));
  it.each([
    ['a button', { target: at('b') }],
    ['a link', { target: at('a') }],
    ['a text field', { target: at('i') }],
    ['a summary', { target: at('s') }],
    ['an editable element', { target: at('ei') }],
    ['Shift', { shiftKey: true }],
    ['Ctrl', { ctrlKey: true }],
    ['Alt', { altKey: true }],
    ['Meta', { metaKey: true }],
    ['a held key', { repeat: true }],
    ['a handled event', { defaultPrevented: true }],
    ['another key', { key: 'Enter' }],
  ])('does not pass with %s', (_, extra) => expect(isPassKey(press(extra))).toBe(false));
});
