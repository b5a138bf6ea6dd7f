import { createContext, useContext } from 'react';

/**
 * The requests a sign-in has on its way that change its account or seat it somewhere (joins,
 * Create lobby, the profile and account changes). Logout waits for them, so that every answer
 * reaches the account that asked and is told before the sign-in screen shows.
 */
export interface SignInWork {
  /** Runs `work` (the request and the telling of its outcome); Logout waits until it has ended. */
  track<T>(work: () => Promise<T>): Promise<T>;
  /** Whether Logout was pressed: an outcome then goes to the notice place, and no room opens. */
  leaving(): boolean;
  /** The same, for drawing: Logout reads "Signing out…" and is disabled. */
  signingOut: boolean;
}

/** Outside a sign-in there is nothing to wait for. */
const NO_SIGN_IN: SignInWork = { track: (work) => work(), leaving: () => false, signingOut: false };

export const SignInWorkContext = createContext<SignInWork>(NO_SIGN_IN);

/** The work of the sign-in this screen belongs to. */
export const useSignInWork = (): SignInWork => useContext(SignInWorkContext);

/** One sign-in's work on its way, and the notices told while its Logout waits. */
export interface SignInWorkLog {
  track: SignInWork['track'];
  leaving(): boolean;
  /** Keeps a notice told after Logout was pressed, for the sign-in screen. */
  heard(text: string): void;
  /** Marks the Logout, waits for every piece of work (and any started meanwhile) and gives the notices told. */
  finish(): Promise<string[]>;
}

export function signInWorkLog(): SignInWorkLog {
  const pending = new Set<Promise<void>>();
  const told: string[] = [];
  let leaving = false;
  return {
    track(work) {
      const running = work();
      const ended = running.then(
        () => undefined,
        () => undefined,
      );
      pending.add(ended);
      void ended.then(() => pending.delete(ended));
      return running;
    },
    leaving: () => leaving,
    heard(text) {
      if (leaving && !told.includes(text)) told.push(text);
    },
    async finish() {
      leaving = true;
      while (pending.size > 0) await Promise.all(pending);
      return told;
    },
  };
}
