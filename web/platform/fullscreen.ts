import { currentWindow, type NativeWindow } from './native';

/** The parts of the document that its own fullscreen needs. */
export interface FullscreenDocument {
  readonly fullscreenElement: Element | null;
  readonly documentElement: Pick<Element, 'requestFullscreen'>;
  exitFullscreen(): Promise<void>;
}

export interface FullscreenEnvironment {
  window: NativeWindow;
  document: FullscreenDocument;
}

const defaultEnvironment = (): FullscreenEnvironment => ({ window: currentWindow(), document });

/** Whether the page is fullscreen: the window's answer, or the document's when the call fails. */
export async function queryFullscreen(env: FullscreenEnvironment = defaultEnvironment()): Promise<boolean> {
  try {
    return await env.window.isFullscreen();
  } catch {
    return env.document.fullscreenElement !== null;
  }
}

/**
 * Sets the window to the opposite of its state and returns the state it is in afterwards. When
 * either window call fails, the document's own fullscreen is toggled instead; when that is refused
 * too, nothing changed and the state before is returned.
 */
export async function toggleFullscreen(env: FullscreenEnvironment = defaultEnvironment()): Promise<boolean> {
  try {
    const next = !(await env.window.isFullscreen());
    await env.window.setFullscreen(next);
    return next;
  } catch {
    const doc = env.document;
    const leaving = doc.fullscreenElement !== null;
    try {
      await (leaving ? doc.exitFullscreen() : doc.documentElement.requestFullscreen());
    } catch {
      // The document refused as well: nothing more to try, and nothing changed.
      return leaving;
    }
    return !leaving;
  }
}
