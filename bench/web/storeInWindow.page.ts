// Bundled by storeInWindow.mjs and loaded into the real window's page by the test build's page
// probe (QM_TEST_PAGE_SCRIPT): runs the store benchmark in WebKitGTK over the page's own local
// storage and sends each line back on the probe's "qmTestLog" channel.
import { runStoreBench } from './storeOperations';

interface ProbeWindow {
  webkit: { messageHandlers: { qmTestLog: { postMessage(text: string): void } } };
}

const send = (record: object) =>
  (window as unknown as ProbeWindow).webkit.messageHandlers.qmTestLog.postMessage(JSON.stringify(record));

async function run(): Promise<void> {
  try {
    // The page's clock counts whole milliseconds: small documents are timed in batches.
    await runStoreBench(
      window.localStorage,
      'real window (WebKitGTK, local storage)',
      (line) => send({ event: 'line', line }),
      [25, 4, 1],
    );
    send({ event: 'done' });
  } catch (error) {
    send({ event: 'failed', error: error instanceof Error ? error.message : String(error) });
  }
}

// After the page's own start-up, so that its first load and save of the store are behind us.
const start = () => setTimeout(() => void run(), 1_000);
if (document.readyState === 'complete') start();
else addEventListener('load', start, { once: true });
