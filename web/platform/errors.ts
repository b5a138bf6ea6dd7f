export const TABLE_CLOSED_TEXT = 'This table is closed. Tables close after 5 minutes without player activity.';
export const TWO_FACTOR_TEXT = 'Enter the code from your authenticator app.';

/** The lobby, table or draft a request was about no longer exists; views that meet it close. */
export class TableClosedError extends Error {
  constructor(message: string = TABLE_CLOSED_TEXT) {
    super(message);
    this.name = 'TableClosedError';
  }
}

export const LOBBY_DATA_DAMAGED_TEXT =
  'This table is closed: the data on this device that held its lobby was damaged and could not be read.';

/** A local table's lobby is missing because the stored data it lived in was damaged, not because it ended. */
export class LobbyDataDamagedError extends TableClosedError {
  constructor() {
    super(LOBBY_DATA_DAMAGED_TEXT);
    this.name = 'LobbyDataDamagedError';
  }
}

export const DRAFT_DATA_DAMAGED_TEXT =
  'This draft is closed: the data on this device that held it was damaged and could not be read.';

/** A local draft is missing because the stored data it lived in was damaged, not because it ended. */
export class DraftDataDamagedError extends TableClosedError {
  constructor() {
    super(DRAFT_DATA_DAMAGED_TEXT);
    this.name = 'DraftDataDamagedError';
  }
}

/** The online sign-in wants an authenticator code; the sign-in screen shows the code field. */
export class TwoFactorRequiredError extends Error {
  constructor() {
    super(TWO_FACTOR_TEXT);
    this.name = 'TwoFactorRequiredError';
  }
}

/**
 * The account an answer was for signed out (or another signed in) while it was on its way: the
 * answer changes nothing, and no screen of the session that asked is left to read this.
 */
export class SignedOutError extends Error {
  constructor() {
    super('You signed out before this change was answered.');
    this.name = 'SignedOutError';
  }
}

/**
 * The services refused the request as not signed in (status 401): the stored token is no longer
 * theirs. Its text is theirs, as for any other refusal; the root answers it at start with the
 * sign-in screen.
 */
export class SignInRefusedError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'SignInRefusedError';
  }
}

export const UNREADABLE_ANSWER_TEXT = 'The Quillmere services sent an answer that could not be read.';

/**
 * A success status whose body is not JSON: a portal's or a proxy's page, not the services' answer.
 * The operation that asked names what it could not read.
 */
export class UnreadableAnswerError extends Error {
  constructor() {
    super(UNREADABLE_ANSWER_TEXT);
    this.name = 'UnreadableAnswerError';
  }
}
