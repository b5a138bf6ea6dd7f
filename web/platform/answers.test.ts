import { describe, expect, it } from 'vitest';
import { UNCONFIRMED, UNREADABLE } from './answers';
import { createPlatform } from './createPlatform';
import type { Platform } from './platform';
import { loadPlatformData } from './platformData';
import type { LobbySettings } from './records';
import { fakeEnvironment } from './testing/fakeEnvironment';

const BASE = 'https://services.example/api';
const PORTAL_PAGE = '<!doctype html><html><body><form>Sign in to this network</form></body></html>';

interface Answer {
  status: number;
  body: string | null;
}

/**
 * An online platform whose services answer from a table keyed "METHOD /path"; every other request
 * answers 404. `sent` lists the keys asked for, so a case shows that it reached its path.
 */
function onlineDevice(answers: Record<string, Answer>) {
  const sent: string[] = [];
  const device = fakeEnvironment({
    base: BASE,
    fetch: async (url, init) => {
      const key = `${init.method} ${url.slice(BASE.length)}`;
      sent.push(key);
      const answer = answers[key] ?? { status: 404, body: '{"error":"Not found."}' };
      return new Response(answer.body, { status: answer.status });
    },
  });
  return { platform: createPlatform(device.env), sent, env: device.env };
}

const ok = (body: string | null): Answer => ({ status: 200, body });
const SIGN_IN = ok('{"user":{"id":"user-1","username":"ann","displayName":"Ann"},"token":"t1"}');

const settings: LobbySettings = {
  name: 'Table',
  format: 'Commander',
  privacy: 'public',
  maxPlayers: 4,
  spectatorsAllowed: true,
  startingLife: 40,
  password: '',
  description: '',
  bracket: 3,
  engine: 'tabletop',
};
const draftUser = { id: 'user-1', name: 'Ann', avatar: 'AN' };

interface ReaderCase {
  operation: string;
  path: string;
  call: (platform: Platform) => Promise<unknown>;
  text: string;
  /** Null is this call's answer for "there is none", so it is not among its bodies that are no answer. */
  nullIsNone?: boolean;
  /** Bodies of this answer's own shape with a field missing or of the wrong kind. */
  wrong: string[];
}

const READERS: ReaderCase[] = [
  {
    operation: 'signIn',
    path: 'POST /login',
    call: (p) => p.signIn('ann', 'password1'),
    text: 'Login failed.',
    wrong: ['{"user":{"id":"user-1"},"token":7}', '{"user":{"id":7},"token":"t1"}'],
  },
  {
    operation: 'registerAccount',
    path: 'POST /register',
    call: (p) => p.registerAccount('ann@x.io', 'ann', 'Ann', 'password1'),
    text: 'Login failed.',
    wrong: ['{"user":{"id":"user-1"},"token":""}'],
  },
  {
    operation: 'refreshUser',
    path: 'GET /me',
    call: (p) => p.refreshUser(),
    text: UNREADABLE.account,
    wrong: ['{"user":{"username":"ann"}}', '{"user":"ann"}'],
  },
  {
    operation: 'changeEmail',
    path: 'POST /account/email',
    call: (p) => p.changeEmail('user-1', 'new@x.io', 'password1'),
    text: UNREADABLE.account,
    wrong: ['{"ok":true}'],
  },
  {
    operation: 'enableTwoFactor',
    path: 'POST /account/2fa/enable',
    call: (p) => p.enableTwoFactor('password1', 'JBSWY3DPEHPK3PXP', '123456'),
    text: UNREADABLE.account,
    wrong: ['{"user":null}'],
  },
  {
    operation: 'setupTwoFactor',
    path: 'POST /account/2fa/setup',
    call: (p) => p.setupTwoFactor('password1'),
    text: UNREADABLE.setupKey,
    wrong: ['{"secret":""}', '{"secret":"  "}', '{"secret":123456}', '{"key":"JBSWY3DPEHPK3PXP"}'],
  },
  {
    operation: 'listPublicLobbies',
    path: 'GET /lobbies',
    call: (p) => p.listPublicLobbies(),
    text: UNREADABLE.publicLobbies,
    wrong: ['{"lobbies":[]}', '[{"id":7,"name":"Table"}]'],
  },
  {
    operation: 'listActiveGames',
    path: 'GET /games/active',
    call: (p) => p.listActiveGames(),
    text: UNREADABLE.forgeTables,
    wrong: ['{"games":[]}', '[{"name":"Table","interrupted":true}]'],
  },
  {
    operation: 'fetchLeaderboard',
    path: 'GET /leaderboard',
    call: (p) => p.fetchLeaderboard(),
    text: UNREADABLE.standings,
    wrong: ['{"rows":[]}', '[{"username":"ann","leaguePoints":30}]'],
  },
  {
    operation: 'fetchPublicUser',
    path: 'GET /users/ann',
    call: (p) => p.fetchPublicUser('ann'),
    text: UNREADABLE.player,
    nullIsNone: true,
    wrong: ['{"username":"ann"}', '[{"id":"user-1"}]'],
  },
  {
    operation: 'getLobby',
    path: 'GET /lobbies/lobby-1',
    call: (p) => p.getLobby('lobby-1'),
    text: UNREADABLE.lobby,
    nullIsNone: true,
    wrong: ['{"name":"Table"}'],
  },
  {
    operation: 'findLobbyByCode',
    path: 'GET /lobbies/code/ABC123',
    call: (p) => p.findLobbyByCode('abc123'),
    text: UNREADABLE.lobby,
    nullIsNone: true,
    wrong: ['{"code":"ABC123"}'],
  },
  {
    operation: 'createLobby',
    path: 'POST /lobbies',
    call: (p) => p.createLobby({ id: 'user-1' }, settings),
    text: UNREADABLE.lobby,
    wrong: ['{"ok":true}'],
  },
  {
    operation: 'joinLobby',
    path: 'POST /lobbies/lobby-1/actions',
    call: (p) => p.joinLobby('lobby-1', { id: 'user-1' }),
    text: UNREADABLE.lobby,
    wrong: ['{"id":null}'],
  },
  {
    operation: 'completeGame',
    path: 'POST /games/game-1/complete',
    call: (p) => p.completeGame('game-1', 'user-1'),
    text: UNREADABLE.result,
    wrong: [
      '{"status":"pending"}',
      '{"status":"pending","confirmations":"2"}',
      '{"confirmations":-1}',
      '{"confirmations":1.5}',
      '{"status":7,"confirmations":1}',
      '{"status":"confirmed","confirmations":"all"}',
    ],
  },
  {
    operation: 'listDraftSessions',
    path: 'GET /cubes',
    call: (p) => p.listDraftSessions(draftUser),
    text: UNREADABLE.drafts,
    wrong: ['{"drafts":[]}', '[{"name":"Night","phase":"drafting"}]'],
  },
  {
    operation: 'fetchDraft',
    path: 'GET /cubes/D1',
    call: (p) => p.fetchDraft('D1', draftUser),
    text: UNREADABLE.draft,
    wrong: ['{"name":"Night"}'],
  },
  {
    operation: 'startDraftMatch',
    path: 'POST /cubes/D1/matches/m1',
    call: (p) => p.startDraftMatch('D1', 'm1'),
    text: UNREADABLE.match,
    wrong: ['{"engine":"forge"}', '{"gameId":7}'],
  },
];

/** What no reader takes for its answer. */
const NOT_ANSWERS = [
  { name: 'a portal page', body: PORTAL_PAGE },
  { name: 'text that breaks off', body: '{"id":"lobby-1",' },
  { name: 'an empty object', body: '{}' },
  { name: 'an empty body', body: '' },
  { name: 'null', body: 'null' },
  { name: 'a number', body: '7' },
  { name: 'a list of texts', body: '["lobby-1","lobby-2"]' },
];

describe('answers that are not answers', () => {
  const rows = READERS.flatMap((reader) => [
    ...NOT_ANSWERS.filter(({ body }) => !(reader.nullIsNone && body === 'null')).map((bad) => ({ ...reader, ...bad })),
    ...reader.wrong.map((body) => ({ ...reader, name: `wrong fields ${body}`, body })),
  ]);
  it.each(rows)('$operation given $name fails with its sentence', async ({ path, call, text, body }) => {
    const { platform, sent } = onlineDevice({ 'POST /login': SIGN_IN, [path]: ok(body) });
    if (!path.endsWith('/login') && !path.endsWith('/register')) await platform.signIn('ann', 'password1');
    await expect(call(platform)).rejects.toThrow(new Error(text));
    expect(sent).toContain(path);
  });
});

describe('answers that say there is none', () => {
  it.each([
    { operation: 'fetchPublicUser', path: 'GET /users/ann', call: (p: Platform) => p.fetchPublicUser('ann') },
    { operation: 'getLobby', path: 'GET /lobbies/lobby-1', call: (p: Platform) => p.getLobby('lobby-1') },
  ])('$operation reads null as none', async ({ path, call }) => {
    const { platform } = onlineDevice({ [path]: ok('null') });
    expect(await call(platform)).toBeNull();
  });

  it('findLobbyByCode reads null as an unknown code', async () => {
    const { platform } = onlineDevice({ 'GET /lobbies/code/ABC123': ok('null') });
    await expect(platform.findLobbyByCode(' abc123 ')).rejects.toThrow(new Error('Lobby code not found.'));
  });

  it.each([
    { operation: 'listPublicLobbies', path: 'GET /lobbies', call: (p: Platform) => p.listPublicLobbies() },
    { operation: 'listActiveGames', path: 'GET /games/active', call: (p: Platform) => p.listActiveGames() },
    { operation: 'fetchLeaderboard', path: 'GET /leaderboard', call: (p: Platform) => p.fetchLeaderboard() },
    { operation: 'listDraftSessions', path: 'GET /cubes', call: (p: Platform) => p.listDraftSessions(draftUser) },
  ])('$operation reads an empty list as none, and keeps the readable rows of a list', async ({ path, call }) => {
    expect(await call(onlineDevice({ [path]: ok('[]') }).platform)).toEqual([]);
    const rows = await call(onlineDevice({ [path]: ok('[{"id":"kept"},7,{"id":5},null]') }).platform);
    expect((rows as Array<{ id: string }>).map((row) => row.id)).toEqual(['kept']);
  });
});

// A page in place of the services' JSON (a portal's sign-in page, a proxy's notice, all with a 200)
// means the services never saw the call: it fails in the call's own words, while an empty body or
// any JSON is the success it always was.
describe('calls whose answer is not read', () => {
  const CALLS = [
    {
      operation: 'saveProfile',
      path: 'POST /profile',
      call: (p: Platform) => p.saveProfile('user-1', { displayName: 'Ann Lee' }),
      text: UNCONFIRMED.profile,
    },
    {
      operation: 'changePassword',
      path: 'POST /account/password',
      call: (p: Platform) => p.changePassword('user-1', 'password1', 'password2'),
      text: UNCONFIRMED.password,
    },
    {
      operation: 'requestPasswordReset',
      path: 'POST /password-reset/request',
      call: (p: Platform) => p.requestPasswordReset('ann@x.io'),
      text: UNCONFIRMED.resetRequest,
    },
    {
      operation: 'confirmPasswordReset',
      path: 'POST /password-reset/confirm',
      call: (p: Platform) => p.confirmPasswordReset('ann@x.io', '0123456789ABCDEF', 'password2'),
      text: UNCONFIRMED.resetConfirm,
    },
    {
      operation: 'postGameAction',
      path: 'POST /games/game-1/actions',
      call: (p: Platform) => p.postGameAction('game-1', { action: { type: 'PASS' }, clientActionId: 'c1' }),
      text: UNCONFIRMED.gameAction,
    },
    {
      operation: 'awardHonor',
      path: 'POST /games/game-1/honor',
      call: (p: Platform) => p.awardHonor('game-1', 'user-2'),
      text: UNCONFIRMED.honor,
    },
    {
      operation: 'leaveLobby',
      path: 'POST /lobbies/lobby-1/actions',
      call: (p: Platform) => p.leaveLobby('lobby-1', 'user-1'),
      text: UNCONFIRMED.leave,
    },
    // Read further by the table's and the match's own readers; here only a page is refused.
    {
      operation: 'fetchGameActions',
      path: 'GET /games/game-1/actions?after=3',
      call: (p: Platform) => p.fetchGameActions('game-1', 3),
      text: UNREADABLE.history,
    },
    {
      operation: 'fetchForgeView',
      path: 'GET /games/game-1/forge',
      call: (p: Platform) => p.fetchForgeView('game-1'),
      text: UNREADABLE.forge,
    },
    {
      operation: 'postForgeDecision',
      path: 'POST /games/game-1/forge',
      call: (p: Platform) => p.postForgeDecision('game-1', { type: 'start' }),
      text: UNREADABLE.forge,
    },
  ];
  const SUCCESSES = [
    { name: 'an empty body', answer: ok('') },
    { name: 'no content', answer: { status: 204, body: null } },
    { name: 'an empty object', answer: ok('{}') },
    { name: 'another JSON object', answer: ok('{"ok":true}') },
    { name: 'null', answer: ok('null') },
    { name: 'a JSON text', answer: ok('"done"') },
  ];
  const PAGES = [
    { name: 'a portal page', answer: ok(PORTAL_PAGE) },
    { name: 'a word', answer: ok('OK') },
    { name: 'JSON that breaks off', answer: ok('{"ok":') },
  ];

  /** Signed in as Ann, with the call's path answered as the case says. */
  async function signedIn(path: string, answer: Answer) {
    const device = onlineDevice({ 'POST /login': SIGN_IN, [path]: answer });
    await device.platform.signIn('ann', 'password1');
    return device;
  }

  it.each(CALLS.flatMap((call) => SUCCESSES.map((answer) => ({ ...call, ...answer }))))(
    '$operation succeeds on $name',
    async ({ path, call, answer }) => {
      const { platform, sent } = await signedIn(path, answer);
      await expect(call(platform)).resolves.not.toBeInstanceOf(Error);
      expect(sent).toContain(path);
    },
  );

  it.each(CALLS.flatMap((call) => PAGES.map((answer) => ({ ...call, ...answer }))))(
    '$operation given $name fails in its own words',
    async ({ path, call, text, answer }) => {
      const { platform, sent } = await signedIn(path, answer);
      await expect(call(platform)).rejects.toThrow(new Error(text));
      expect(sent).toContain(path);
    },
  );

  it('keeps the stored profile when its save was answered by a page', async () => {
    const { platform, env } = await signedIn('POST /profile', ok(PORTAL_PAGE));
    await expect(platform.saveProfile('user-1', { displayName: 'Ann Lee', theme: 'light' })).rejects.toThrow(
      UNCONFIRMED.profile,
    );
    expect(loadPlatformData(env).accounts[0]).toMatchObject({ displayName: 'Ann' });
    expect(platform.currentUser()?.theme).toBeUndefined();
  });
});

describe('the health answer', () => {
  it.each([
    { body: '{"forge":true}', forge: true },
    { body: '{"forge":false}', forge: false },
    { body: '{"ok":true}', forge: false },
    { body: '{"forge":null}', forge: false },
    { body: '{"forge":"yes"}', forge: false },
    { body: '{"forge":"true"}', forge: false },
    { body: '{"forge":1}', forge: false },
    { body: '[true]', forge: false },
    { body: 'null', forge: false },
    { body: '', forge: false },
  ])('$body runs Forge: $forge', async ({ body, forge }) => {
    const { platform } = onlineDevice({ 'GET /health': ok(body) });
    await expect(platform.isForgeAvailable()).resolves.toBe(forge);
  });

  it.each([PORTAL_PAGE, '{"forge":tr'])('fails in its own words on %s', async (body) => {
    const { platform } = onlineDevice({ 'GET /health': ok(body) });
    await expect(platform.isForgeAvailable()).rejects.toThrow(new Error(UNREADABLE.forgeStatus));
  });
});
