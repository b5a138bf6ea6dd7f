import { useCallback, useEffect, useState, type DependencyList } from 'react';

/** What a load shows: the last answer, the failure of the latest attempt, and a way to ask again. */
export interface Loaded<T> {
  /** The last answer; undefined until the first one arrives (and, with `reset`, after the key changes). */
  value: T | undefined;
  /** The failure of the latest attempt for the current key, until the next answer. */
  error: Error | undefined;
  /** No answer or failure has arrived yet for the current key and reload. */
  loading: boolean;
  /** Asks again at once, dropping any answer still on its way. */
  reload: () => void;
}

export interface LoadOptions<T> {
  /** Asks again this many milliseconds after each answer or failure. */
  after?: number;
  /** Asks again every this many milliseconds; a tick is skipped while the previous request runs. */
  every?: number;
  /** What a failure leaves as the value; without it the last answer stays. */
  fallback?: T;
  /** The value belongs to its key: a new key shows no value until its own answer. */
  reset?: boolean;
  /** The caller shows `error` itself; otherwise each failure is written to the console. */
  showsError?: boolean;
  /** What is loaded, for the console line of a failure ("the public lobbies"). */
  what?: string;
}

interface Answer<T> {
  deps: DependencyList;
  round: number;
  value: T | undefined;
  error: Error | undefined;
}

const sameDeps = (a: DependencyList, b: DependencyList) =>
  a.length === b.length && a.every((item, index) => Object.is(item, b[index]));

const asError = (failure: unknown) => (failure instanceof Error ? failure : new Error(String(failure)));

/** Writes a failed load to the console, where the screen that asked shows nothing of it. */
export function reportLoadFailure(what: string | undefined, failure: unknown): void {
  console.error(what ? `Could not load ${what}.` : 'A load failed.', failure);
}

/**
 * Loads a value in an effect, like `useEffect(load, deps)`: again whenever a dependency changes,
 * on `reload`, and on the timer of `after` or `every`. `load` may answer undefined for "nothing to
 * ask now". An answer to an older key or reload, or one that arrives after the component is gone,
 * is dropped.
 */
export function useLoadEffect<T>(
  load: () => Promise<T> | undefined,
  deps: DependencyList,
  options: LoadOptions<T> = {},
): Loaded<T> {
  const { after, every, reset = false, showsError = false, what } = options;
  const hasFallback = 'fallback' in options;
  const fallback = options.fallback;
  const [round, setRound] = useState(0);
  const [answer, setAnswer] = useState<Answer<T> | null>(null);

  useEffect(() => {
    let live = true;
    let running = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The last value this key may keep: with `reset`, one of another key is not.
    const lastOf = (current: Answer<T> | null) =>
      reset && (current === null || !sameDeps(current.deps, deps)) ? undefined : current?.value;
    const settle = (change: (last: T | undefined) => Pick<Answer<T>, 'value' | 'error'>) =>
      setAnswer((current) => ({ deps, round, ...change(lastOf(current)) }));
    const ask = () => {
      if (running) return;
      const request = load();
      if (request === undefined) {
        // Nothing to ask for this key: settled, keeping what it may keep.
        setAnswer((current) =>
          current !== null && current.round === round && sameDeps(current.deps, deps) && current.error === undefined
            ? current
            : { deps, round, value: lastOf(current), error: undefined },
        );
        return;
      }
      running = true;
      request
        .then(
          (value) => {
            if (live) settle(() => ({ value, error: undefined }));
          },
          (failure: unknown) => {
            if (!live) return;
            if (!showsError) reportLoadFailure(what, failure);
            settle((last) => ({ value: hasFallback ? fallback : last, error: asError(failure) }));
          },
        )
        .finally(() => {
          running = false;
          if (live && after !== undefined) timer = setTimeout(ask, after);
        });
    };
    ask();
    const ticks = every === undefined ? undefined : setInterval(ask, every);
    return () => {
      live = false;
      clearTimeout(timer);
      clearInterval(ticks);
    };
    // The caller's dependencies stand for `load` and the options, as they do for an effect.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, round]);

  const reload = useCallback(() => setRound((value) => value + 1), []);
  const sameKey = answer !== null && sameDeps(answer.deps, deps);
  const current = sameKey && answer.round === round;
  return {
    value: reset && !sameKey ? undefined : answer?.value,
    error: current ? answer.error : undefined,
    loading: !current,
    reload,
  };
}
