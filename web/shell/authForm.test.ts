import { describe, expect, it } from 'vitest';
import {
  authenticatorInput,
  emptyAuthForm,
  forgotPassword,
  resetCodeInput,
  submitLabel,
  switchMode,
  type AuthForm,
} from './authForm';

const filled: AuthForm = {
  ...emptyAuthForm,
  identity: 'ann@example.com',
  password: 'secret-pass',
  code: '123',
  codeRequired: true,
  email: 'e@x.io',
  username: 'ann',
  displayName: 'Ann',
  accountEmail: 'old@x.io',
  resetCode: 'ABC',
  newPassword: 'new-secret',
  error: 'Wrong.',
  notice: 'Sent.',
};

describe('sign-in form', () => {
  it('switching the mode clears secrets, codes and messages and keeps names and emails', () => {
    expect(switchMode(filled, 'register')).toEqual({
      ...filled,
      mode: 'register',
      password: '',
      code: '',
      codeRequired: false,
      resetCode: '',
      newPassword: '',
      error: '',
      notice: '',
    });
  });

  it.each([
    {
      name: 'an identity with "@" becomes the account email',
      identity: 'ann@example.com',
      accountEmail: 'ann@example.com',
    },
    { name: 'an identity without "@" leaves the account email', identity: 'ann', accountEmail: 'old@x.io' },
  ])('"Forgot password?": $name', ({ identity, accountEmail }) => {
    const next = forgotPassword({ ...filled, identity });
    expect(next).toMatchObject({ mode: 'recover', accountEmail, password: '', codeRequired: false });
  });

  it.each([
    ['12a3-4 5', '12345'],
    ['9876543', '987654'],
    ['abc', ''],
  ])('the authenticator field turns %j into %j', (typed, kept) => {
    expect(authenticatorInput(typed)).toBe(kept);
  });

  it.each([
    ['deadbeef', 'DEADBEEF'],
    ['0123456789abcdef0', '0123456789ABCDEF'],
  ])('the reset code turns %j into %j', (typed, kept) => {
    expect(resetCodeInput(typed)).toBe(kept);
  });

  it.each([
    [{ mode: 'login', codeRequired: false }, false, 'Login'],
    [{ mode: 'login', codeRequired: true }, false, 'Verify & login'],
    [{ mode: 'register', codeRequired: false }, false, 'Create account'],
    [{ mode: 'recover', codeRequired: false }, false, 'Send reset code'],
    [{ mode: 'reset', codeRequired: false }, false, 'Reset password'],
    [{ mode: 'reset', codeRequired: false }, true, 'Please wait…'],
  ] as const)('submit label of %j (busy %s) is %j', (form, busy, label) => {
    expect(submitLabel(form, busy)).toBe(label);
  });
});
