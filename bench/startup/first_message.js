// Loaded by the test build into the app's page for the start-up benchmark: as soon as the page has
// loaded it makes one bridge call, and reports when the answer is back.
(() => {
  const report = () =>
    window.__QUILLMERE__
      .invoke('plugin:window|is_fullscreen', { label: window.__QUILLMERE__.windowLabel })
      .finally(() => window.webkit.messageHandlers.qmTestLog.postMessage('first-bridge-message'));
  if (document.readyState === 'complete') report();
  else addEventListener('load', report, { once: true });
})();
