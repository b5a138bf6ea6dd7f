/** The WebCrypto pieces the local password records need. */
export interface PasswordCrypto {
  subtle: SubtleCrypto;
  getRandomValues<T extends Uint8Array<ArrayBuffer> | Uint32Array<ArrayBuffer>>(array: T): T;
}

export const PASSWORD_ITERATIONS = 600_000;
const SCHEME = 'pbkdf2-sha256';
const SALT_BYTES = 16;
const KEY_BITS = 256;
/** Records written before salted hashing: SHA-256 over a fixed prefix and the password, in hex. */
const LEGACY_PREFIX = 'brisk-oaken-tag:';
const LEGACY_FORM = /^[0-9a-f]{64}$/;

const utf8 = (text: string) => new TextEncoder().encode(text);
const toBase64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
const fromBase64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const toHex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

async function pbkdf2(
  subtle: SubtleCrypto,
  password: string,
  salt: Uint8Array<ArrayBuffer>,
  iterations: number,
): Promise<Uint8Array> {
  const key = await subtle.importKey('raw', utf8(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations }, key, KEY_BITS);
  return new Uint8Array(bits);
}

/**
 * A password record for a local account: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64),
 * with a fresh 16-byte salt, so that the record says how to check it.
 */
export async function hashLocalPassword(
  password: string,
  crypto: PasswordCrypto,
  iterations: number = PASSWORD_ITERATIONS,
): Promise<string> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const hash = await pbkdf2(crypto.subtle, password, salt, iterations);
  return `${SCHEME}$${iterations}$${toBase64(salt)}$${toBase64(hash)}`;
}

/** The unsalted hex digest of older stores; still accepted when verifying. */
export async function legacyLocalPasswordHash(password: string, subtle: SubtleCrypto): Promise<string> {
  return toHex(new Uint8Array(await subtle.digest('SHA-256', utf8(LEGACY_PREFIX + password))));
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i += 1) diff |= a[i] ^ b[i];
  return diff === 0;
}

/**
 * Whether a password matches a stored record; "remote", unknown forms and anything but text (a
 * damaged store) never match.
 */
export async function verifyLocalPassword(password: string, stored: unknown, crypto: PasswordCrypto): Promise<boolean> {
  if (typeof stored !== 'string') return false;
  if (LEGACY_FORM.test(stored)) {
    return sameBytes(utf8(await legacyLocalPasswordHash(password, crypto.subtle)), utf8(stored));
  }
  const parts = stored.split('$');
  if (parts.length !== 4 || parts[0] !== SCHEME || !/^[1-9][0-9]{0,7}$/.test(parts[1])) return false;
  let salt: Uint8Array<ArrayBuffer>;
  let expected: Uint8Array;
  try {
    salt = fromBase64(parts[2]);
    expected = fromBase64(parts[3]);
  } catch {
    return false;
  }
  if (salt.length === 0 || expected.length * 8 !== KEY_BITS) return false;
  return sameBytes(await pbkdf2(crypto.subtle, password, salt, Number(parts[1])), expected);
}

/**
 * Whether a record that has just matched should be written again in the current form: the older
 * unsalted digest, or fewer rounds than new records get.
 */
export function isOutdatedPasswordRecord(stored: string, iterations: number = PASSWORD_ITERATIONS): boolean {
  if (LEGACY_FORM.test(stored)) return true;
  const parts = stored.split('$');
  return parts[0] === SCHEME && Number(parts[1]) < iterations;
}
