// The screens that wait on card look-ups, in the real window, against a card service that never
// answers. The executable keeps its compiled-in card service address: the test build sends its HTTPS
// through a loopback CONNECT proxy to the stub (QM_TEST_HTTPS_PROXY, automation sessions only), and
// the session's acceptInsecureCerts capability accepts the stub's own certificate.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CARD_SERVICE_HOST, startCardServiceStub, type CardServiceStub } from './cardServiceStub';
import { cardServiceWaitJourney } from './cardServiceWaitJourney';
import { startConnectProxy, type ConnectProxy } from './connectProxy';
import { startRealWindow, type RealWindow } from './realWindow';

describe('waiting on a card service that never answers, in the real window', () => {
  let realWindow: RealWindow;
  let service: CardServiceStub;
  let proxy: ConnectProxy;

  beforeAll(async () => {
    service = await startCardServiceStub();
    service.setSilent(true);
    proxy = await startConnectProxy(service.port);
    realWindow = await startRealWindow({ env: { QM_TEST_HTTPS_PROXY: `http://127.0.0.1:${proxy.port}` } });
  });
  afterAll(async () => {
    await realWindow?.stop();
    await proxy?.stop();
    await service?.stop();
  });

  it('enters a cube duel and starts a lobby table with a word on screen, each within the wait limit', async () => {
    const session = await realWindow.open({ acceptInsecureCerts: true });
    try {
      await cardServiceWaitJourney(session.page);
    } finally {
      await session.close();
    }
    // The look-ups reached the silent stub, under the service's own host name (the table's mana
    // symbols went the same way, under theirs).
    expect(proxy.targets).toContain(`${CARD_SERVICE_HOST}:443`);
  }, 120_000);
});
