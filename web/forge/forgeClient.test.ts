import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TableClosedError } from '../platform/errors';
import { autoPassDue, modeDisabled, type AutoPassState } from './autoPass';
import { viewWith } from './fixtures';
import { ForgeClient, NOT_ANSWERING_MS, SLOW_START_MS } from './forgeClient';
import type { ForgeDecision, ForgeGameView } from './types';

/** A service whose reads and posts wait until the test answers them. */
function fakeService() {
  const reads: Array<{ resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
  const posts: Array<{ body: ForgeDecision; resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
  return {
    reads,
    posts,
    read: () => new Promise((resolve, reject) => reads.push({ resolve, reject })),
    post: (_: string, body: ForgeDecision) => new Promise((resolve, reject) => posts.push({ body, resolve, reject })),
  };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

describe('ForgeClient polling and posting', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function open(status: ForgeGameView['status'] = 'connecting') {
    const service = fakeService();
    const client = new ForgeClient({
      gameId: 'g1',
      tableKey: 'g1:u-ann',
      localId: 'u-ann',
      initialStatus: status,
      read: service.read,
      post: service.post,
    });
    client.start();
    return { service, client };
  }

  it('keeps one read in flight and reads again 400 ms after each answer', async () => {
    const { service, client } = open();
    expect(service.reads).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2000);
    expect(service.reads).toHaveLength(1);
    service.reads[0].resolve(viewWith());
    await flush();
    expect(client.state.view.status).toBe('playing');
    await vi.advanceTimersByTimeAsync(399);
    expect(service.reads).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.reads).toHaveLength(2);
    client.close();
  });

  it('ignores a failed read and stops on a final answer or a closed table', async () => {
    const { service, client } = open();
    service.reads[0].reject(new Error('offline'));
    await vi.advanceTimersByTimeAsync(400);
    expect(client.state.view.status).toBe('connecting');
    service.reads[1].resolve({ status: 'finished', winner: 'u-ann' });
    await vi.advanceTimersByTimeAsync(5000);
    expect(service.reads).toHaveLength(2);

    const second = open('playing');
    second.service.reads[0].reject(new TableClosedError());
    await vi.advanceTimersByTimeAsync(5000);
    expect(second.client.state.view).toEqual({ status: 'closed' });
    expect(second.service.reads).toHaveLength(1);
  });

  it('discards a read sent before a post, even when the post fails; the next read applies', async () => {
    const { service, client } = open();
    service.reads[0].resolve(viewWith({ prompt: 'p1' }));
    await vi.advanceTimersByTimeAsync(400);
    client.choose('keep');
    client.choose('mulligan'); // dropped: a post is in flight
    expect(service.posts.map((p) => p.body)).toEqual([{ type: 'decision', prompt: 'p1', action: 'keep' }]);
    expect(client.state.busy).toBe(true);
    service.reads[1].resolve(viewWith({ prompt: 'stale' }));
    service.posts[0].reject(new Error(''));
    await flush();
    expect(client.state.view.prompt).toBe('p1');
    expect(client.state.error).toBe('Forge could not receive the action.');
    expect(client.state.busy).toBe(false);
    await vi.advanceTimersByTimeAsync(400);
    service.reads[2].resolve(viewWith({ prompt: 'p2' }));
    await flush();
    expect(client.state.view.prompt).toBe('p2');
    client.close();
  });

  it('switches to the closed screen when a post meets a closed table', async () => {
    const { service, client } = open();
    service.reads[0].resolve(viewWith());
    await flush();
    client.choose('pass');
    service.posts[0].reject(new TableClosedError());
    await flush();
    expect(client.state.view).toEqual({ status: 'closed' });
    client.close();
  });
});

describe('a match service that does not answer', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function open() {
    const service = fakeService();
    const client = new ForgeClient({
      gameId: 'g1',
      tableKey: 'g1:u-ann',
      localId: 'u-ann',
      initialStatus: 'connecting',
      read: service.read,
      post: service.post,
    });
    client.start();
    return { service, client };
  }
  /** Answers the read in flight, then lets the poll interval pass. */
  async function answer(service: ReturnType<typeof fakeService>, how: 'connecting' | 'starting' | 'fail') {
    const read = service.reads[service.reads.length - 1];
    if (how === 'fail') read.reject(new Error('Quillmere service error (502).'));
    else read.resolve({ status: how });
    await vi.advanceTimersByTimeAsync(400);
  }

  it.each([
    ['answers "connecting" for good', 'connecting'],
    ['fails every read', 'fail'],
  ] as const)('says so within the bound when the service %s, and keeps polling', async (_, how) => {
    const { service, client } = open();
    // Each answer and its poll interval take 400 ms: stop just short of the bound.
    for (let elapsed = 400; elapsed < NOT_ANSWERING_MS; elapsed += 400) await answer(service, how);
    expect(client.state.notAnswering).toBe(false);
    const reads = service.reads.length;
    await answer(service, how);
    expect(client.state.notAnswering).toBe(true);
    expect(client.state.view.status).toBe('connecting');
    await answer(service, how);
    expect(service.reads.length).toBe(reads + 2);
    // The engine comes through: the sentence goes.
    await answer(service, 'starting');
    expect(client.state).toMatchObject({ notAnswering: false, view: { status: 'starting' } });
    client.close();
  });

  it('counts a slow start from the first "starting", drops it once the match moves on, and starts it afresh', async () => {
    const { service, client } = open();
    await answer(service, 'starting');
    for (let elapsed = 400; elapsed < SLOW_START_MS; elapsed += 400) await answer(service, 'starting');
    expect(client.state).toMatchObject({ slowStart: true, notAnswering: false });
    service.reads.at(-1)!.resolve(viewWith());
    await flush();
    expect(client.state.slowStart).toBe(false);
    // A match that goes back to starting waits its whole bound again before the word.
    await vi.advanceTimersByTimeAsync(400);
    await answer(service, 'starting');
    await vi.advanceTimersByTimeAsync(SLOW_START_MS - 800);
    expect(client.state.slowStart).toBe(false);
    client.close();
    await vi.advanceTimersByTimeAsync(SLOW_START_MS);
    expect(client.state.slowStart).toBe(false);
  });

  it('says so when a read hangs, with never a second read in flight', async () => {
    const { service, client } = open();
    await vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS);
    expect(client.state.notAnswering).toBe(true);
    expect(service.reads).toHaveLength(1);
    client.close();
  });

  it('counts the bound from the last usable answer, and not at all once the match is over or left', async () => {
    const { service, client } = open();
    await vi.advanceTimersByTimeAsync(10_000);
    await answer(service, 'starting');
    await vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS - 500);
    expect(client.state.notAnswering).toBe(false);
    await answer(service, 'fail');
    await vi.advanceTimersByTimeAsync(100);
    expect(client.state).toMatchObject({ notAnswering: true, view: { status: 'starting' } });

    service.reads[service.reads.length - 1].resolve(viewWith());
    await flush();
    expect(client.state.notAnswering).toBe(false);
    await vi.advanceTimersByTimeAsync(400);
    service.reads[service.reads.length - 1].resolve({ status: 'finished' });
    await vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS * 2);
    expect(client.state.notAnswering).toBe(false);

    const left = open();
    left.client.close();
    await vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS * 2);
    expect(left.client.state.notAnswering).toBe(false);
  });
});

describe('a match service that stops answering after the start', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    { name: 'in play, every read failing', first: viewWith({ prompt: 'p1' }), how: 'fail' },
    { name: 'in play, a read hanging', first: viewWith({ prompt: 'p1' }), how: 'hang' },
    { name: 'in play, answers that are not views', first: viewWith({ prompt: 'p1' }), how: 'unreadable' },
    { name: 'on the preview start, every read failing', first: { status: 'available' }, how: 'fail' },
  ] as const)(
    'says so $name after the bound, keeps the view and takes the word back once a read answers',
    async ({ first, how }) => {
      const service = fakeService();
      const client = new ForgeClient({
        gameId: 'g1',
        tableKey: 'g1:u-ann',
        localId: 'u-ann',
        initialStatus: first.status === 'available' ? 'available' : 'connecting',
        read: service.read,
        post: service.post,
      });
      client.start();
      service.reads[0].resolve(first);
      await flush();
      const answeredAt = Date.now();
      const since = () => Date.now() - answeredAt;
      await vi.advanceTimersByTimeAsync(400);
      while (since() + 400 < NOT_ANSWERING_MS) {
        const read = service.reads.at(-1)!;
        if (how === 'fail') read.reject(new Error('Quillmere service error (502).'));
        if (how === 'unreadable') read.resolve({});
        await vi.advanceTimersByTimeAsync(400);
      }
      await vi.advanceTimersByTimeAsync(NOT_ANSWERING_MS - since() - 1);
      expect(client.state.notAnswering).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(client.state.notAnswering).toBe(true);
      expect(client.state.view).toEqual(first);
      expect(service.reads.length).toBe(how === 'hang' ? 2 : Math.floor(NOT_ANSWERING_MS / 400) + 1);

      service.reads.at(-1)!.resolve(viewWith({ prompt: 'p2' }));
      await flush();
      expect(client.state).toMatchObject({ notAnswering: false, view: { prompt: 'p2' } });
      client.close();
    },
  );

  it('counts a read dropped for a post in flight as an answer', async () => {
    const service = fakeService();
    const client = new ForgeClient({
      gameId: 'g1',
      tableKey: 'g1:u-ann',
      localId: 'u-ann',
      initialStatus: 'connecting',
      read: service.read,
      post: service.post,
    });
    client.start();
    service.reads[0].resolve(viewWith({ prompt: 'p1', choices: ['pass'] }));
    await flush();
    client.choose('pass');
    // The post hangs while every read answers (and is dropped): the service is answering.
    for (let elapsed = 0; elapsed < NOT_ANSWERING_MS * 2; elapsed += 400) {
      await vi.advanceTimersByTimeAsync(400);
      service.reads.at(-1)!.resolve(viewWith({ prompt: 'p1' }));
    }
    await flush();
    expect(client.state.notAnswering).toBe(false);
    client.close();
  });
});

describe('the way out during a concession', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function conceding() {
    const service = fakeService();
    const client = new ForgeClient({
      gameId: 'g1',
      tableKey: 'g1:u-ann',
      localId: 'u-ann',
      initialStatus: 'connecting',
      read: service.read,
      post: service.post,
    });
    client.start();
    service.reads[0].resolve(viewWith({ choices: ['pass', 'concede'] }));
    await flush();
    client.choose('concede');
    const exit = vi.fn();
    client.leave(exit);
    return { service, client, exit };
  }

  type Post = { resolve: (v: unknown) => void; reject: (e: unknown) => void };
  it.each([
    {
      name: 'leaves once the concession is accepted',
      answer: (post: Post) => post.resolve({ status: 'finished', winner: 'u-bo' }),
      left: true,
      error: '',
    },
    {
      name: 'stays and shows a refusal',
      answer: (post: Post) => post.reject(new Error('You cannot concede while a spell resolves.')),
      left: false,
      error: 'You cannot concede while a spell resolves.',
    },
    {
      name: 'stays when the request runs out of time',
      answer: (post: Post) => post.reject(new DOMException('The operation timed out.', 'TimeoutError')),
      left: false,
      error: 'The operation timed out.',
    },
    {
      name: 'stays when the answer is not a view',
      answer: (post: Post) => post.resolve({}),
      left: false,
      error: 'Forge could not receive the action.',
    },
    {
      name: 'stays on the closed screen when the table closed',
      answer: (post: Post) => post.reject(new TableClosedError()),
      left: false,
      error: '',
    },
  ])('$name', async ({ answer, left, error }) => {
    const { service, client, exit } = await conceding();
    expect(exit).not.toHaveBeenCalled();
    expect(client.state).toMatchObject({ conceding: true, leaving: true });
    answer(service.posts[0]);
    await flush();
    expect(exit).toHaveBeenCalledTimes(left ? 1 : 0);
    expect(client.state).toMatchObject({ conceding: false, leaving: false, error });
    if (!left) {
      // The refusal was read here; the way out is open again at once.
      client.leave(exit);
      expect(exit).toHaveBeenCalledOnce();
    }
    client.close();
  });

  it('takes the way out at once without a concession, and never after the view is gone', async () => {
    const { service, client, exit } = await conceding();
    client.close();
    service.posts[0].resolve(viewWith());
    await flush();
    expect(exit).not.toHaveBeenCalled();

    const other = await conceding();
    other.service.posts[0].resolve(viewWith({ prompt: 'p2' }));
    await flush();
    other.exit.mockClear();
    other.client.choose('pass');
    other.client.leave(other.exit);
    expect(other.exit).toHaveBeenCalledOnce();
    other.client.close();
  });
});

describe("the way out during a preview's start", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  type Post = { resolve: (v: unknown) => void; reject: (e: unknown) => void };
  it.each([
    {
      name: 'a game that started is shown, not left running untold',
      answer: (post: Post) => post.resolve(viewWith({ prompt: 'p1' })),
      status: 'playing',
      error: '',
    },
    {
      name: 'a refusal is read',
      answer: (post: Post) => post.reject(new Error('Forge is busy. Try again shortly.')),
      status: 'available',
      error: 'Forge is busy. Try again shortly.',
    },
  ])('waits for the answer and stays: $name', async ({ answer, status, error }) => {
    const service = fakeService();
    const client = new ForgeClient({
      gameId: 'g1',
      tableKey: 'g1:u-ann',
      localId: 'u-ann',
      initialStatus: 'available',
      read: service.read,
      post: service.post,
    });
    client.start();
    service.reads[0].resolve({ status: 'available' });
    await flush();
    client.startPreview();
    const exit = vi.fn();
    client.leave(exit);
    expect(client.state).toMatchObject({ starting: true, leaving: true });
    answer(service.posts[0]);
    await flush();
    expect(exit).not.toHaveBeenCalled();
    expect(client.state).toMatchObject({ starting: false, leaving: false, error });
    expect(client.state.view.status).toBe(status);
    // The outcome was shown; the next press goes at once.
    client.leave(exit);
    expect(exit).toHaveBeenCalledOnce();
    client.close();
  });
});

describe('auto-pass', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function playing(view: ForgeGameView) {
    const service = fakeService();
    const client = new ForgeClient({
      gameId: 'g1',
      tableKey: 'g1:u-ann',
      localId: 'u-ann',
      initialStatus: 'connecting',
      read: service.read,
      post: service.post,
    });
    client.start();
    service.reads[0].resolve(view);
    await flush();
    const answerRead = async (next: ForgeGameView) => {
      await vi.advanceTimersByTimeAsync(400);
      service.reads.at(-1)!.resolve(next);
      await flush();
    };
    return { service, client, answerRead };
  }

  it('passes a priority prompt 120 ms after it arrives, once per prompt, until the end step', async () => {
    const { service, client, answerRead } = await playing(viewWith({ prompt: 'p1', turn: 5 }));
    client.pressMode('end');
    await vi.advanceTimersByTimeAsync(119);
    expect(service.posts).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.posts.map((p) => p.body)).toEqual([
      { type: 'decision', prompt: 'p1', action: 'pass', automatic: true },
    ]);
    service.posts[0].resolve(viewWith({ prompt: 'p1', turn: 5 }));
    await flush();
    // The same prompt re-read several times is not passed again.
    await answerRead(viewWith({ prompt: 'p1', turn: 5 }));
    await answerRead(viewWith({ prompt: 'p1', turn: 5 }));
    await vi.advanceTimersByTimeAsync(200);
    expect(service.posts).toHaveLength(1);
    await answerRead(viewWith({ prompt: 'p2', turn: 5, phase: 'MAIN2' }));
    await vi.advanceTimersByTimeAsync(120);
    expect(service.posts.map((p) => p.body.type === 'decision' && p.body.prompt)).toEqual(['p1', 'p2']);
    service.posts[1].resolve(viewWith({ prompt: 'p2', turn: 5, phase: 'MAIN2' }));
    await flush();
    await answerRead(viewWith({ prompt: 'p3', turn: 5, phase: 'END_OF_TURN' }));
    expect(client.state.arming).toBeNull();
    await vi.advanceTimersByTimeAsync(500);
    expect(service.posts).toHaveLength(2);
    client.close();
  });

  it('stops "end" when a new turn begins and cancels a timer that has not fired', async () => {
    const { service, client, answerRead } = await playing(viewWith({ prompt: 'p1', turn: 5, seat: 'u-bo' }));
    client.pressMode('end');
    await answerRead(viewWith({ prompt: 'p2', turn: 5 }));
    await vi.advanceTimersByTimeAsync(60);
    client.toggleConcession(); // opening the concession panel disarms and cancels
    await vi.advanceTimersByTimeAsync(500);
    expect(service.posts).toHaveLength(0);
    client.toggleConcession();
    await answerRead(viewWith({ prompt: 'p3', turn: 5, seat: 'u-bo' }));
    client.pressMode('end');
    expect(client.state.arming?.mode).toBe('end');
    await answerRead(viewWith({ prompt: 'p9', turn: 6, seat: 'u-bo' }));
    expect(client.state.arming).toBeNull();
    client.close();
  });

  it('"mine" passes through opponents\' turns and stops when the local player becomes active', async () => {
    const { service, client, answerRead } = await playing(viewWith({ prompt: 'p1', turn: 5, activeSeat: 'u-bo' }));
    client.pressMode('mine');
    await vi.advanceTimersByTimeAsync(120);
    service.posts[0].resolve(viewWith({ prompt: 'p2', turn: 6, activeSeat: 'u-cy' }));
    await vi.advanceTimersByTimeAsync(120);
    expect(service.posts).toHaveLength(2);
    service.posts[1].resolve(viewWith({ prompt: 'p3', turn: 7, activeSeat: 'u-ann' }));
    await flush();
    expect(client.state.arming).toBeNull();
    await answerRead(viewWith({ prompt: 'p3', turn: 7, activeSeat: 'u-ann' }));
    await vi.advanceTimersByTimeAsync(500);
    expect(service.posts).toHaveLength(2);
    client.close();
  });

  it('"action" stops as soon as the stack holds something; hold priority blocks arming and passing', async () => {
    const { client, answerRead } = await playing(viewWith({ prompt: 'p1', seat: 'u-bo' }));
    client.pressMode('action');
    expect(client.state.arming?.mode).toBe('action');
    await answerRead(viewWith({ prompt: 'p2', seat: 'u-bo', stack: [{ id: 's', description: 'Bolt' }] }));
    expect(client.state.arming).toBeNull();
    client.toggleHold();
    client.pressMode('end');
    expect(client.state.arming).toBeNull();
    client.close();
  });

  it.each([
    { name: 'hold priority on', patch: { hold: true }, mode: 'end' as const },
    { name: 'mine during the own turn', patch: {}, mode: 'mine' as const },
    { name: 'end at the end step', patch: { view: viewWith({ phase: 'END_OF_TURN' }) }, mode: 'end' as const },
    {
      name: 'action with a stack',
      patch: { view: viewWith({ stack: [{ id: 's', description: '' }] }) },
      mode: 'action' as const,
    },
    {
      name: 'a local decision other than priority',
      patch: { view: viewWith({ type: 'target' }) },
      mode: 'end' as const,
    },
  ])('disables a mode: $name', ({ patch, mode }) => {
    const state: AutoPassState = {
      view: viewWith(),
      localId: 'u-ann',
      tableKey: 'k',
      busy: false,
      concessionOpen: false,
      cardMenuOpen: false,
      hold: false,
      arming: null,
      lastAutoPass: null,
      ...patch,
    };
    expect(modeDisabled(state, mode)).toBe(true);
    expect(modeDisabled({ ...state, arming: { tableKey: 'k', mode, turn: 5 } }, mode)).toBe(false);
  });

  it('is not due for another table key or an already passed prompt', () => {
    const base: AutoPassState = {
      view: viewWith({ prompt: 'p1' }),
      localId: 'u-ann',
      tableKey: 'k',
      busy: false,
      concessionOpen: false,
      cardMenuOpen: false,
      hold: false,
      arming: { tableKey: 'k', mode: 'end', turn: 5 },
      lastAutoPass: null,
    };
    expect(autoPassDue(base)).toBe('p1');
    expect(autoPassDue({ ...base, arming: { tableKey: 'other', mode: 'end', turn: 5 } })).toBeNull();
    expect(autoPassDue({ ...base, lastAutoPass: { tableKey: 'k', prompt: 'p1' } })).toBeNull();
    expect(autoPassDue({ ...base, cardMenuOpen: true })).toBeNull();
  });
});

describe('ForgeClient restarted', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('adopts the read in flight after a close and start, keeping one polling loop', async () => {
    const service = fakeService();
    const client = new ForgeClient({
      gameId: 'g1',
      tableKey: 'g1:u-ann',
      localId: 'u-ann',
      initialStatus: 'connecting',
      read: service.read,
      post: service.post,
    });
    client.start();
    client.close();
    client.start();
    expect(service.reads).toHaveLength(1);
    service.reads[0].resolve(viewWith({ prompt: 'p1' }));
    await flush();
    expect(client.state.view.prompt).toBe('p1');
    await vi.advanceTimersByTimeAsync(400);
    expect(service.reads).toHaveLength(2);
    client.close();
    service.reads[1].resolve(viewWith({ prompt: 'late' }));
    await vi.advanceTimersByTimeAsync(2000);
    expect(client.state.view.prompt).toBe('p1');
    expect(service.reads).toHaveLength(2);
  });
});
