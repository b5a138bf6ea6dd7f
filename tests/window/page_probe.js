// Loaded by the test build into the app's page (QM_TEST_PAGE_SCRIPT). It reports on the "qmTestLog"
// channel and runs the steps the window test writes to the program's standard input.
(() => {
  const log = (record) => window.webkit.messageHandlers.qmTestLog.postMessage(JSON.stringify(record));
  const shell = window.__QUILLMERE__;

  const call = async (cmd, args) => {
    try {
      return { ok: await shell.invoke(cmd, args) };
    } catch (error) {
      return { error: error instanceof Error ? error.message : String(error) };
    }
  };

  const frames = (n) => new Promise((resolve) => {
    const next = () => (n-- <= 0 ? resolve() : requestAnimationFrame(next));
    next();
  });

  // Resolves once the viewport has the wanted size: the window manager applies a state change
  // after the command has answered, and the page learns of it through resize events.
  const viewportOf = (width, height) => new Promise((resolve) => {
    const check = () => {
      if (innerWidth !== width || innerHeight !== height) return;
      removeEventListener('resize', check);
      resolve();
    };
    addEventListener('resize', check);
    check();
  });

  const steps = {
    invoke: ({ cmd, args }) => call(cmd, args),
    // The answer as the page holds it, written back out: keys keep the order the native side wrote.
    invokeText: async ({ cmd, args }) => {
      const answer = await call(cmd, args);
      return 'ok' in answer ? { text: JSON.stringify(answer.ok) } : answer;
    },
    // Posts straight to the message handler with a key of the right shape but the wrong value. A
    // dropped request is settled by the web view with undefined; one that ran would carry its answer.
    wrongKey: async ({ cmd, args }) => {
      const key = '0'.repeat(64);
      // The key first, as the interface writes it, so that the shell compares it.
      const reply = await window.webkit.messageHandlers.quillmere.postMessage(JSON.stringify({ key, cmd, args }));
      return { answered: reply !== undefined };
    },
    // Replaces, after the interface was injected, everything a page could hook to read what invoke
    // sends (JSON.stringify, a toJSON method on every object, String, the handler's postMessage),
    // invokes once through the interface and reports whether any of them met the key.
    hookedInvoke: async ({ cmd, args }) => {
      const stringify = JSON.stringify;
      const toText = String;
      const handler = window.webkit.messageHandlers.quillmere;
      const seen = [];
      JSON.stringify = function (...input) {
        const text = stringify.apply(this, input);
        seen.push(toText(text));
        return text;
      };
      window.String = function (value) {
        seen.push(toText(value));
        return toText(value);
      };
      Object.defineProperty(Object.prototype, 'toJSON', {
        configurable: true,
        writable: true,
        value() {
          seen.push(Object.keys(this).join(','), ...Object.values(this).filter((v) => typeof v === 'string'));
          return this;
        },
      });
      let postReplaced = true;
      try {
        handler.postMessage = function (message) {
          seen.push(toText(message));
          return Object.getPrototypeOf(handler).postMessage.call(this, message);
        };
      } catch {
        postReplaced = false;
      }
      let answer;
      try {
        answer = await call(cmd, args);
      } finally {
        JSON.stringify = stringify;
        window.String = toText;
        delete Object.prototype.toJSON;
        delete handler.postMessage;
      }
      return { answer, postReplaced, hooksCalled: seen.length, sawKey: seen.some((text) => /[0-9a-f]{64}/.test(text)) };
    },
    fullscreen: async ({ value, width, height }) => {
      const resized = viewportOf(width, height);
      const set = await call('plugin:window|set_fullscreen', { label: shell.windowLabel, value });
      await resized;
      await frames(2);
      const query = await call('plugin:window|is_fullscreen', { label: shell.windowLabel });
      return { set, query, innerWidth, innerHeight };
    },
    // Starts a navigation of the top-level document; the shell reports a refusal on its own.
    navigate: async ({ url }) => {
      location.href = url;
      return { started: true };
    },
    // Asks for a second window: by clicking a target=_blank link, or from a script.
    newWindow: ({ url, how }) => {
      if (how === 'open') {
        window.open(url, '_blank');
      } else {
        const link = document.createElement('a');
        link.href = url;
        link.target = '_blank';
        link.rel = 'noreferrer';
        link.textContent = 'link';
        document.body.append(link);
        link.click();
        link.remove();
      }
      return { started: true };
    },
    // A frame of the app's own origin inside the page: it must not receive the shell's interface.
    frame: ({ src }) => new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.addEventListener('load', () => {
        let hasInterface = null;
        try {
          hasInterface = Boolean(frame.contentWindow.__QUILLMERE__);
        } catch (error) {
          hasInterface = String(error);
        }
        resolve({ loaded: true, hasInterface, href: frame.contentWindow.location.href });
        frame.remove();
      }, { once: true });
      frame.src = src;
      document.body.append(frame);
    }),
    storage: ({ key, value }) => {
      if (value !== undefined) localStorage.setItem(key, value);
      return { value: localStorage.getItem(key) };
    },
    where: () => ({ href: location.href, bridge: Boolean(window.__QUILLMERE__) }),
    fetch: async ({ path }) => {
      const response = await fetch(path);
      const body = await response.text();
      return {
        status: response.status,
        contentType: response.headers.get('content-type'),
        allowOrigin: response.headers.get('access-control-allow-origin'),
        csp: response.headers.get('content-security-policy'),
        length: body.length,
      };
    },
  };

  window.__qmTestStep = async (line) => {
    const { id, step, ...input } = JSON.parse(line);
    try {
      log({ id, ...(await steps[step](input)) });
    } catch (error) {
      log({ id, failed: String(error) });
    }
  };

  log({ event: 'loaded', bridge: Boolean(shell), url: location.href, secure: isSecureContext, innerWidth, innerHeight });
  // React replaces the boot splash once the splash itself has been drawn, which may be after the load.
  const rendered = () => new Promise((resolve) => {
    const root = document.querySelector('#root');
    const check = () => {
      if (!root || root.querySelector(':scope > :not(.quil-boot)')) {
        observer.disconnect();
        resolve();
      }
    };
    const observer = new MutationObserver(check);
    if (root) observer.observe(root, { childList: true });
    check();
  });
  const painted = async () => {
    await rendered();
    await frames(3);
    // React replaces the boot splash inside #root with the application's first screen.
    log({ event: 'painted', appRoot: Boolean(document.querySelector('#root > :not(.quil-boot)')) });
  };
  if (document.readyState === 'complete') painted();
  else addEventListener('load', painted, { once: true });
})();
