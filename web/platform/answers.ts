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
} as const;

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
