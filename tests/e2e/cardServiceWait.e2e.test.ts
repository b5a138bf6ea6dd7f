// The screens that wait on card look-ups, in Chromium, against a card service that never answers.
import { beforeAll, describe, it } from 'vitest';
import { cardServiceWaitJourney } from './cardServiceWaitJourney';
import { chromiumPage } from './pageDriver';
import { useCardServiceApp } from './suites';

describe('waiting on a card service that never answers, in Chromium', () => {
  const app = useCardServiceApp();
  beforeAll(() => app.service.setSilent(true));

  it('enters a cube duel and starts a lobby table with a word on screen, each within the wait limit', async () => {
    // The stub's certificate is its own; the browser is told to accept it for this test only.
    const context = await app.chromium.browser.newContext({
      ignoreHTTPSErrors: true,
      viewport: { width: 1600, height: 1000 },
    });
    const errors: string[] = [];
    try {
      const page = await context.newPage();
      page.on('pageerror', (error) => errors.push(error.message));
      await cardServiceWaitJourney(chromiumPage(page, app.server.url.replace(/\/$/, '')));
    } finally {
      await context.close();
    }
    if (errors.length) throw new Error(errors.join('\n'));
  }, 90_000);
});
