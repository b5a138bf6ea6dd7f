import { describe, expect, it } from 'vitest';
import { base32Bytes, totpCode, totpMatches } from './totp';

// The SHA-1 test vectors of RFC 6238, key "12345678901234567890", last six digits of each code.
const RFC_KEY = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';

describe('totp', () => {
  it('decodes base32', () => {
    expect(base32Bytes(RFC_KEY).toString()).toBe('12345678901234567890');
    expect(() => base32Bytes('AB1')).toThrow();
  });

  it.each([
    [59, '287082'],
    [1_111_111_109, '081804'],
    [1_234_567_890, '005924'],
    [2_000_000_000, '279037'],
  ])('at %s s gives %s', (seconds, code) => {
    expect(totpCode(RFC_KEY, seconds * 1000)).toBe(code);
  });

  it('accepts one step of drift, not two', () => {
    const now = 1_234_567_890_000;
    expect(totpMatches(RFC_KEY, totpCode(RFC_KEY, now - 30_000), now)).toBe(true);
    expect(totpMatches(RFC_KEY, totpCode(RFC_KEY, now + 60_000), now)).toBe(false);
    expect(totpMatches(RFC_KEY, 5924, now)).toBe(false);
  });
});
