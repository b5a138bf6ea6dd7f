// The sign-in journeys in the real window: the account and its session live in the window's own
// storage under the profile folder.
import { describe, expect, it } from 'vitest';
import { accountLine, ann, register, signIn, signOut, waitForShell, waitForSignIn } from './journeys';
import { dismissCatalogOfferInWindow, windowJourneyDriver } from './windowJourneyDriver';
import { useRealWindow } from './suites';

describe('sign-in in the real window', () => {
  const suite = useRealWindow();

  it('registers, stays signed in across a reload and a restart, signs out and in again', async () => {
    const driver = windowJourneyDriver(suite.session.driver);
    await suite.session.page.goto('/');
    await dismissCatalogOfferInWindow(suite.session.driver);
    await waitForSignIn(driver);
    await register(driver, ann);
    expect(await accountLine(driver)).toBe('@ann · Level 1');

    await driver.reload();
    await waitForShell(driver);

    await suite.session.close();
    suite.session = await suite.realWindow.open();
    const again = windowJourneyDriver(suite.session.driver);
    await suite.session.page.goto('/');
    await dismissCatalogOfferInWindow(suite.session.driver);
    await waitForShell(again);

    await signOut(again);
    await signIn(again, '  ANN@Example.COM ', ann.password);
    expect(await accountLine(again)).toBe('@ann · Level 1');
  });
});
