// The screens that wait on card look-ups, in the real window, against a card service that never
// answers. The executable keeps its compiled-in card service address: the test build sends its HTTPS
// through a loopback CONNECT proxy to the stub (QM_TEST_HTTPS_PROXY, automation sessions only), and
// the session's acceptInsecureCerts capability accepts the stub's own certificate.
import { beforeAll, describe, expect, it } from 'vitest';
import { CARD_SERVICE_HOST } from './cardServiceStub';
import { cardServiceWaitJourney } from './cardServiceWaitJourney';
import { useCardServiceWindow } from './suites';

describe('waiting on a card service that never answers, in the real window', () => {
  const suite = useCardServiceWindow();
  beforeAll(() => suite.service.setSilent(true));

  it('enters a cube duel and starts a lobby table with a word on screen, each within the wait limit', async () => {
    const session = await suite.realWindow.open({ acceptInsecureCerts: true });
    try {
      await cardServiceWaitJourney(session.page);
    } finally {
      await session.close();
    }
    // The look-ups reached the silent stub, under the service's own host name (the table's mana
    // symbols went the same way, under theirs).
    expect(suite.proxy.targets).toContain(`${CARD_SERVICE_HOST}:443`);
  }, 120_000);
});
