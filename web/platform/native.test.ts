import { describe, expect, it, vi } from 'vitest';
import { currentWindow, invoke, shellInterface, shellMissingMessage, type ShellInterface } from './native';

const shellWith = (answer: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>): ShellInterface => ({
  invoke: vi.fn(answer),
  windowLabel: 'main',
});

describe('shellInterface', () => {
  it.each([
    { name: 'missing', scope: {}, found: false },
    { name: 'not an object', scope: { __QUILLMERE__: 'x' }, found: false },
    { name: 'without a label', scope: { __QUILLMERE__: { invoke: () => Promise.resolve() } }, found: false },
    {
      name: 'complete',
      scope: { __QUILLMERE__: { invoke: () => Promise.resolve(), windowLabel: 'main' } },
      found: true,
    },
  ])('$name', ({ scope, found }) => {
    expect(shellInterface(scope) !== undefined).toBe(found);
  });
});

describe('invoke', () => {
  it('passes the name and arguments and resolves with the answer', async () => {
    const shell = shellWith(async () => true);
    await expect(invoke('plugin:window|is_fullscreen', { label: 'main' }, shell)).resolves.toBe(true);
    expect(shell.invoke).toHaveBeenCalledWith('plugin:window|is_fullscreen', { label: 'main' });
  });

  it.each([
    { name: 'an Error', thrown: new Error('Command plugin:window|close not allowed by ACL') },
    { name: 'a bare text', thrown: 'Command plugin:window|close not allowed by ACL' },
  ])('rejects with the shell text when it throws $name', async ({ thrown }) => {
    const shell = shellWith(async () => {
      throw thrown;
    });
    const failure = invoke('plugin:window|close', {}, shell);
    await expect(failure).rejects.toBeInstanceOf(Error);
    await expect(failure).rejects.toThrow('Command plugin:window|close not allowed by ACL');
  });

  it('fails plainly outside the desktop shell', async () => {
    await expect(invoke('anything', {}, undefined)).rejects.toThrow(shellMissingMessage);
  });
});

describe('currentWindow', () => {
  it('calls the window plugin with its label', async () => {
    const shell = shellWith(async (cmd) => (cmd === 'plugin:window|is_fullscreen' ? false : null));
    const window = currentWindow(shell);
    await expect(window.isFullscreen()).resolves.toBe(false);
    await window.setFullscreen(true);
    expect(shell.invoke).toHaveBeenNthCalledWith(1, 'plugin:window|is_fullscreen', { label: 'main' });
    expect(shell.invoke).toHaveBeenNthCalledWith(2, 'plugin:window|set_fullscreen', { label: 'main', value: true });
  });

  it('treats an answer that is not a flag as a failure', async () => {
    await expect(currentWindow(shellWith(async () => undefined)).isFullscreen()).rejects.toThrow();
  });
});
