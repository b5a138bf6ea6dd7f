/**
 * The page's side of the native shell: `invoke` and the current window. The desktop shell gives
 * top-level pages of the app a read-only `__QUILLMERE__` object; anywhere else (a browser, a test)
 * it is missing and every call fails with a plain error, which callers treat like a refusal.
 */

/** What the desktop shell puts on the page. */
export interface ShellInterface {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  readonly windowLabel: string;
}

declare global {
  interface Window {
    __QUILLMERE__?: ShellInterface;
  }
}

/** The shell's interface of this page, or undefined outside the desktop shell. */
export function shellInterface(scope: { __QUILLMERE__?: unknown } = globalThis as never): ShellInterface | undefined {
  const candidate = scope.__QUILLMERE__ as Partial<ShellInterface> | undefined;
  return candidate && typeof candidate.invoke === 'function' && typeof candidate.windowLabel === 'string'
    ? (candidate as ShellInterface)
    : undefined;
}

export const shellMissingMessage = 'The desktop shell is not available';

/**
 * Calls a native command. Resolves with its JSON answer; rejects with an Error whose message is the
 * shell's text ("Command plugin:window|close not allowed by ACL", "Command x not found", …).
 */
export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
  shell: ShellInterface | undefined = shellInterface(),
): Promise<T> {
  if (!shell) throw new Error(shellMissingMessage);
  try {
    return (await shell.invoke(cmd, args)) as T;
  } catch (error) {
    throw error instanceof Error ? error : new Error(String(error));
  }
}

/** The window that shows this page, through the window plugin's two granted commands. */
export interface NativeWindow {
  readonly label: string;
  isFullscreen(): Promise<boolean>;
  setFullscreen(value: boolean): Promise<void>;
}

/** The current window; its calls fail (like refused ones) when the shell is missing. */
export function currentWindow(shell: ShellInterface | undefined = shellInterface()): NativeWindow {
  const label = shell?.windowLabel ?? 'main';
  return {
    label,
    isFullscreen: async () => {
      const answer = await invoke('plugin:window|is_fullscreen', { label }, shell);
      if (typeof answer !== 'boolean') throw new Error('The window answered no fullscreen state');
      return answer;
    },
    setFullscreen: async (value) => {
      await invoke('plugin:window|set_fullscreen', { label, value }, shell);
    },
  };
}
