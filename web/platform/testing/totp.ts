// Authenticator codes as the services and authenticator apps compute them: HMAC-SHA1 over the
// 30-second step count, dynamically truncated to six digits, with a base32 key.
import { createHmac } from 'node:crypto';

const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

/** The bytes of a base32 key; spaces and padding are ignored, any other stray letter is refused. */
export function base32Bytes(key: string): Buffer {
  const clean = key.replace(/[\s=]/g, '').toUpperCase();
  let bits = 0;
  let value = 0;
  const out: number[] = [];
  for (const letter of clean) {
    const digit = BASE32.indexOf(letter);
    if (digit < 0) throw new Error(`Not a base32 key: ${key}`);
    value = (value << 5) | digit;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.push((value >>> bits) & 0xff);
    }
  }
  return Buffer.from(out);
}

/** The six-digit code of a base32 key at a time in milliseconds. */
export function totpCode(key: string, atMs = Date.now(), stepSeconds = 30): string {
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(atMs / 1000 / stepSeconds)));
  const mac = createHmac('sha1', base32Bytes(key)).update(counter).digest();
  const offset = mac[mac.length - 1] & 0x0f;
  const binary = mac.readUInt32BE(offset) & 0x7fffffff;
  return String(binary % 1_000_000).padStart(6, '0');
}

/** Whether a code matches the key now or one step either side, as services allow for clock drift. */
export const totpMatches = (key: string, code: unknown, atMs = Date.now()) =>
  typeof code === 'string' && [-1, 0, 1].some((step) => totpCode(key, atMs + step * 30_000) === code);
