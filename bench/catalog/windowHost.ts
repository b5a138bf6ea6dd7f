// The test helpers the window benchmark drives, bundled for node by window.bench.mjs.
export { startRealWindow } from '../../tests/e2e/realWindow';
export { CARD_SERVICE_HOST, FILE_PATH, startCardServiceStub } from '../../tests/e2e/cardServiceStub';
export { startConnectProxy } from '../../tests/e2e/connectProxy';
