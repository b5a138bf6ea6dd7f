import { describe, expect, it } from 'vitest';
import { signInWorkLog } from './signInWork';

/** A promise the test settles when it chooses. */
function held() {
  let answer!: () => void;
  let fail!: (error: Error) => void;
  const promise = new Promise<void>((resolve, reject) => ((answer = resolve), (fail = reject)));
  return { promise, answer, fail };
}

describe('signInWorkLog', () => {
  it('ends its wait only once all work has ended, work started during the wait and failures included', async () => {
    const log = signInWorkLog();
    const first = held();
    const later = held();
    void log.track(() => first.promise).catch(() => undefined);
    let ended = false;
    void log.finish().then(() => (ended = true));
    expect(log.leaving()).toBe(true);

    void log.track(() => later.promise);
    first.fail(new Error('refused'));
    await Promise.resolve();
    await Promise.resolve();
    expect(ended).toBe(false);
    later.answer();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(ended).toBe(true);
  });

  it('keeps only the notices told after Logout was pressed, each once, in the order told', async () => {
    const log = signInWorkLog();
    log.heard('Deck saved');
    const told = log.finish();
    log.heard('Password updated');
    log.heard('Profile saved');
    log.heard('Password updated');
    expect(await told).toEqual(['Password updated', 'Profile saved']);
  });
});
