// Loaded by the test build into the app's page for the bridge benchmark: once the page has loaded it
// times the status command through the bridge and a bare script-message echo of a message of the
// same size, alternating batch by batch, and reports the samples on the probe's channel. The page's
// clock steps in whole milliseconds, so each sample is the mean of a batch of calls made one after
// another (each awaited before the next starts): 200 calls, so that a batch mean moves in steps of
// 5 us.
(() => {
  const batches = 60;
  const batchSize = 200;
  const log = (record) => window.webkit.messageHandlers.qmTestLog.postMessage(JSON.stringify(record));
  const shell = window.__QUILLMERE__;
  const echo = window.webkit.messageHandlers.qmTestEcho;
  const key = '0'.repeat(64);  // the size of the real invoke key

  // The bridge call as the page makes it: the message is written, sent, and the answer parsed.
  const viaBridge = () => shell.invoke('cockatrice_connection_status', {});
  // For attribution only: a name the shell refuses on its main thread, with no task and no hop.
  const viaRefusal = () => shell.invoke('cockatrice_connection_statu', {}).catch(() => null);
  const viaEcho = () =>
    echo.postMessage(JSON.stringify({ cmd: 'cockatrice_connection_status', args: {}, key })).then((text) => JSON.parse(text));

  const timed = async (operation, samples) => {
    const start = performance.now();
    const answer = await operation();
    samples.push(performance.now() - start);
    return answer;
  };

  const run = async () => {
    let granularity = Infinity;
    let last = performance.now();
    for (let i = 0; i < 100000 && granularity === Infinity; i++) {
      const now = performance.now();
      if (now > last) granularity = now - last;
      last = now;
    }
    const warm = [];
    for (let i = 0; i < 100; i++) {
      await timed(viaBridge, warm);
      await timed(viaEcho, warm);
    }
    const bridge = [];
    const bare = [];
    const refused = [];
    let answer = null;
    const batch = async (operation, samples) => {
      const start = performance.now();
      for (let i = 0; i < batchSize; i++) {
        const result = await operation();
        if (operation === viaBridge) answer = result;
      }
      samples.push((performance.now() - start) / batchSize);
    };
    for (let i = 0; i < batches; i++) {
      if (i % 2 === 0) {
        await batch(viaBridge, bridge);
        await batch(viaEcho, bare);
        await batch(viaRefusal, refused);
      } else {
        await batch(viaRefusal, refused);
        await batch(viaEcho, bare);
        await batch(viaBridge, bridge);
      }
    }
    answer = await viaBridge();
    log({ event: 'roundtrip', granularity, batchSize, bridge, bare, refused, answer: JSON.stringify(answer) });
  };
  if (document.readyState === 'complete') run();
  else addEventListener('load', run, { once: true });
})();
