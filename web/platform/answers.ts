import { UnreadableAnswerError } from './errors';

/**
 * What the user reads when an answer of the services is not what was asked for: a page in place of
 * JSON, or JSON of another shape. Each names what could not be read.
 */
export const UNREADABLE = {
  signIn: 'Login failed.',
  account: 'The account answer could not be read.',
  setupKey: 'The setup key could not be read. Try again.',
  lobby: 'The lobby answer could not be read.',
  publicLobbies: 'The public lobbies could not be read.',
  forgeTables: 'Your Forge tables could not be read.',
  forgeStatus: "The server's Forge status could not be read.",
  result: 'The answer to the result could not be read. Check the result again.',
  standings: 'The league standings could not be read.',
  player: "This player's profile could not be read.",
  drafts: 'Your drafts could not be read.',
  draft: 'The draft answer could not be read.',
  match: 'The match answer could not be read.',
  history: "The table's history could not be read.",
  forge: 'The Forge match answer could not be read.',
} as const;

/**
 * What the user reads when a command whose answer the page does not read gets a page in place of
 * the services' answer: the services never saw it, so it is told as not done.
 */
export const UNCONFIRMED = {
  profile: 'The profile could not be saved: the Quillmere services did not answer. Try again.',
  password: 'The password could not be changed: the Quillmere services did not answer. Try again.',
  resetRequest: 'The reset code could not be requested: the Quillmere services did not answer. Try again.',
  resetConfirm: 'The password could not be reset: the Quillmere services did not answer. Try again.',
  leave: 'Leaving the lobby could not be confirmed: the Quillmere services did not answer.',
  honor: 'Honor could not be awarded: the Quillmere services did not answer.',
  gameAction: 'Action could not be confirmed',
} as const;

/** A reader for a command: any JSON answer (an empty body reads as an empty object) is its success. */
export const anyAnswer = (value: unknown): unknown => value;

/**
 * Reads an answer where it arrives: a body that is not JSON, or one `read` cannot take as what was
 * asked for (it gives undefined), fails with `text`; every other failure passes on unchanged.
 */
export async function readAnswer<T>(
  answer: Promise<unknown>,
  read: (value: unknown) => T | undefined,
  text: string,
): Promise<T> {
  let value: unknown;
  try {
    value = await answer;
  } catch (error) {
    throw error instanceof UnreadableAnswerError ? new Error(text) : error;
  }
  const known = read(value);
  if (known === undefined) throw new Error(text);
  return known;
}
