import { afterEach, describe, expect, it } from 'vitest';
import { createDraft } from '../draft';
import { loadDraftSessions } from './draftSessions';
import { DRAFT_DATA_DAMAGED_TEXT, DraftDataDamagedError, TableClosedError } from './errors';
import { createPlatform } from './createPlatform';
import { draftDeckKey, DRAFT_SESSIONS_BACKUP_KEY, DRAFT_SESSIONS_KEY, localTableKey } from './storage';
import { fakeEnvironment } from './testing/fakeEnvironment';
import { MODES, playground } from './testing/playground';

describe.each(MODES)('draft sessions (%s)', (mode) => {
  let world: Awaited<ReturnType<typeof playground>>;
  afterEach(async () => world?.close());

  it('opens, joins, starts and lists a draft, and closes on an unknown one', async () => {
    world = await playground(mode);
    const ann = await world.register('ann');
    const bob = await world.register('bob');
    const opened = await (await world.as('ann')).openNewDraft(ann, ' Friday cube ', 2);
    expect(opened).toMatchObject({
      name: 'Friday cube',
      size: 2,
      engine: 'tabletop',
      phase: 'waiting',
      revision: 0,
      hostId: ann.id,
    });
    expect(opened.id).toMatch(/^[0-9A-F]{8}$/);
    expect(opened).not.toHaveProperty('stock');

    const bobPlatform = await world.as('bob');
    expect(await bobPlatform.listDraftSessions(bob)).toEqual([]);
    await expect(bobPlatform.fetchDraft(opened.id, bob)).rejects.toThrow('Join the lobby to view this draft.');
    const joined = await bobPlatform.sendDraftAction(opened.id, bob, { type: 'join' });
    expect(joined.players.map((p) => p.id)).toEqual([ann.id, bob.id]);
    expect(await bobPlatform.listDraftSessions(bob)).toEqual([
      { id: opened.id, name: 'Friday cube', phase: 'waiting' },
    ]);

    const annPlatform = await world.as('ann');
    await expect(annPlatform.sendDraftAction(opened.id, ann, { type: 'add-dev' })).rejects.toThrow(
      'Only the host may add development players before drafting.',
    );
    const started = await annPlatform.sendDraftAction(opened.id, ann, { type: 'start' });
    expect(started).toMatchObject({ phase: 'drafting', round: 0, pick: 0, locked: false, revision: 2 });
    expect(started.pack).toHaveLength(15);
    const picked = await annPlatform.sendDraftAction(opened.id, ann, {
      type: 'pick',
      card: started.pack[3],
      round: 0,
      pick: 0,
    });
    expect(picked).toMatchObject({ locked: true, pack: [], waitingFor: ['Bob'] });
    expect((await annPlatform.fetchDraft(opened.id, ann)).revision).toBe(3);

    expect(await annPlatform.startDraftMatch(opened.id, `${opened.id}-r1-m0`)).toEqual({
      gameId: `${opened.id}-r1-m0`,
      engine: 'tabletop',
    });
    const closed = await annPlatform.fetchDraft('NOSUCHID', ann).catch((e: unknown) => e);
    expect(closed).toBeInstanceOf(TableClosedError);
  });
});

describe('local draft sessions', () => {
  async function local() {
    const fake = fakeEnvironment();
    const platform = createPlatform(fake.env);
    const ann = await platform.registerAccount('a@x.io', 'ann', 'Ann', 'password1');
    return { ...fake, platform, ann };
  }

  it('keeps a seed of 0 and stamps activity on actions, match starts and touches', async () => {
    const { platform, ann, env, queueRandom, advance, now } = await local();
    queueRandom(0);
    const view = await platform.openNewDraft(ann, 'Zero', 2);
    const stored = () => loadDraftSessions(env)[view.id];
    expect(stored().seed).toBe(0);
    expect(stored().lastActivityAt).toBe(now());
    advance(10);
    await platform.sendDraftAction(view.id, ann, { type: 'join' });
    expect(stored().lastActivityAt).toBe(now());
    advance(10);
    await platform.touchDraft(view.id);
    expect(stored().lastActivityAt).toBe(now());
    advance(10);
    await platform.startDraftMatch(view.id, 'm');
    expect(stored().lastActivityAt).toBe(now());
    await expect(platform.touchDraft('GONE')).rejects.toBeInstanceOf(TableClosedError);
    await expect(platform.startDraftMatch('GONE', 'm')).rejects.toBeInstanceOf(TableClosedError);
    await expect(platform.sendDraftAction('constructor', ann, { type: 'join' })).rejects.toBeInstanceOf(
      TableClosedError,
    );
  });

  it('removes a draft idle for five minutes with its deck lists and saved tables', async () => {
    const { platform, ann, env, storage, advance } = await local();
    const view = await platform.openNewDraft(ann, 'Old', 2);
    const session = loadDraftSessions(env)[view.id];
    session.matches.push({
      id: `${view.id}-r1-m0`,
      round: 1,
      players: [ann.id, 'u2'],
      votes: {},
      winnerId: null,
      seed: 1,
    });
    storage.setItem(DRAFT_SESSIONS_KEY, JSON.stringify({ [view.id]: session }));
    const deckKey = draftDeckKey(ann.id, view.id);
    const tableKey = localTableKey(`${view.id}-r1-m0`, ann.id);
    storage.setItem(deckKey, '[]');
    storage.setItem(tableKey, '{}');
    advance(299_999);
    expect(await platform.listDraftSessions(ann)).toHaveLength(1);
    expect(storage.getItem(deckKey)).toBe('[]');
    advance(1);
    expect(await platform.listDraftSessions(ann)).toEqual([]);
    expect([storage.getItem(deckKey), storage.getItem(tableKey)]).toEqual([null, null]);
    await expect(platform.fetchDraft(view.id, ann)).rejects.toBeInstanceOf(TableClosedError);
  });

  it('gives a stored session without a stamp the current time and writes it back', () => {
    const { env, storage, now } = fakeEnvironment();
    const session = createDraft(
      'OLD1',
      { id: 'u1' },
      { name: 'x', size: 2 },
      1,
      Array.from({ length: 90 }, (_, i) => `c${i}`),
    );
    storage.setItem(DRAFT_SESSIONS_KEY, JSON.stringify({ OLD1: session }));
    expect(loadDraftSessions(env).OLD1.lastActivityAt).toBe(now());
    expect(JSON.parse(storage.getItem(DRAFT_SESSIONS_KEY)!).OLD1.lastActivityAt).toBe(now());
  });

  it('keeps an unreadable sessions value under a backup key and starts empty', async () => {
    const { platform, ann, storage } = await local();
    storage.setItem(DRAFT_SESSIONS_KEY, '{broken');
    expect(await platform.listDraftSessions(ann)).toEqual([]);
    expect(storage.getItem(DRAFT_SESSIONS_BACKUP_KEY)).toBe('{broken');
    expect(storage.getItem(DRAFT_SESSIONS_KEY)).toBe('{}');
  });

  it.each([
    { name: 'an unreadable text', damage: () => '{broken' },
    { name: 'a text whose draft could not be read', damage: (id: string) => JSON.stringify({ [id]: 42 }) },
  ])('names a draft missing from $name as lost to damage, every command alike', async ({ damage }) => {
    const { platform, ann, storage } = await local();
    const { id } = await platform.openNewDraft(ann, 'Night', 2);
    for (const ask of [
      () => platform.fetchDraft(id, ann),
      () => platform.sendDraftAction(id, ann, { type: 'add-dev' }),
      () => platform.touchDraft(id),
    ]) {
      storage.setItem(DRAFT_SESSIONS_KEY, damage(id));
      const failure = await ask().catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(DraftDataDamagedError);
      expect(failure).toHaveProperty('message', DRAFT_DATA_DAMAGED_TEXT);
    }
  });

  it('names a draft missing from readable data as closed, not damaged', async () => {
    const { platform, ann } = await local();
    const failure = await platform.fetchDraft('GONE1234', ann).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(TableClosedError);
    expect(failure).not.toBeInstanceOf(DraftDataDamagedError);
  });
});
