/** Longest the first render waits for the boot splash to reach the screen. */
export const splashWaitLimitMs = 2000;

/** The picture the boot splash draws behind its text. */
export const splashPicture = '/morvane-table.webp';

/**
 * Resolves once the boot splash, picture and all, has been drawn, so that the first render (which
 * holds the page's thread for a while on a cold start) comes after it rather than before it: the
 * splash's picture is decoded and two frames have passed. Never later than the limit: a hidden
 * window gets no frames, and a picture that fails to decode must not hold the application back. At
 * once when the page shows no splash.
 */
export function splashShown(doc: Document = document, win: Window = window): Promise<void> {
  if (!doc.querySelector('.quil-boot')) return Promise.resolve();
  return new Promise((resolve) => {
    const limit = win.setTimeout(resolve, splashWaitLimitMs);
    const done = () => {
      win.clearTimeout(limit);
      resolve();
    };
    const picture = doc.createElement('img');
    picture.src = splashPicture;
    Promise.resolve()
      .then(() => picture.decode())
      .catch(() => undefined)
      .then(() => win.requestAnimationFrame(() => win.requestAnimationFrame(done)));
  });
}
