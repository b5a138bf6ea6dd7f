// The sign-in journeys in the real window: the account and its session live in the window's own
// storage under the profile folder.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { accountLine, ann, register, signIn, signOut, waitForShell, waitForSignIn } from './journeys';
import { startRealWindow, type RealWindow, type WindowSession } from './realWindow';
import { dismissCatalogOfferInWindow, windowJourneyDriver } from './windowJourneyDriver';

describe('sign-in in the real window', () => {
  let realWindow: RealWindow;
  let session: WindowSession;

  beforeAll(async () => {
    realWindow = await startRealWindow();
    session = await realWindow.open();
  });
  afterAll(async () => {
    await realWindow?.stop();
  });

  it('registers, stays signed in across a reload and a restart, signs out and in again', async () => {
    const driver = windowJourneyDriver(session.driver);
    await session.page.goto('/');
    await dismissCatalogOfferInWindow(session.driver);
    await waitForSignIn(driver);
    await register(driver, ann);
    expect(await accountLine(driver)).toBe('@ann · Level 1');

    await driver.reload();
    await waitForShell(driver);

    await session.close();
    session = await realWindow.open();
    const again = windowJourneyDriver(session.driver);
    await session.page.goto('/');
    await dismissCatalogOfferInWindow(session.driver);
    await waitForShell(again);

    await signOut(again);
    await signIn(again, '  ANN@Example.COM ', ann.password);
    expect(await accountLine(again)).toBe('@ann · Level 1');
  });
});
