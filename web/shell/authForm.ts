/** The sign-in screen's form as data: its modes, their texts, and the rules of its fields. */

export type AuthMode = 'login' | 'register' | 'recover' | 'reset';

export const AUTH_HEADINGS: Record<AuthMode, { kicker: string; title: string; text: string }> = {
  login: { kicker: 'Welcome back', title: 'Sign in to play', text: 'Your friends and decks are waiting.' },
  register: { kicker: 'Join Quillmere', title: 'Create your account', text: 'One identity for every lobby and game.' },
  recover: {
    kicker: 'Account recovery',
    title: 'Forgot your password?',
    text: 'Enter the email address you use for Quillmere.',
  },
  reset: {
    kicker: 'Account recovery',
    title: 'Set a new password',
    text: 'Enter the code from your email and choose a new password.',
  },
};

export interface AuthForm {
  mode: AuthMode;
  identity: string;
  password: string;
  code: string;
  codeRequired: boolean;
  email: string;
  username: string;
  displayName: string;
  accountEmail: string;
  resetCode: string;
  newPassword: string;
  error: string;
  notice: string;
}

export const emptyAuthForm: AuthForm = {
  mode: 'login',
  identity: '',
  password: '',
  code: '',
  codeRequired: false,
  email: '',
  username: '',
  displayName: '',
  accountEmail: '',
  resetCode: '',
  newPassword: '',
  error: '',
  notice: '',
};

/** Another mode: secrets, codes, the code request and both messages go; names and emails stay. */
export function switchMode(form: AuthForm, mode: AuthMode): AuthForm {
  return {
    ...form,
    mode,
    password: '',
    code: '',
    resetCode: '',
    newPassword: '',
    codeRequired: false,
    error: '',
    notice: '',
  };
}

/** "Forgot password?": an identity with "@" becomes the account email; the mode becomes recover. */
export function forgotPassword(form: AuthForm): AuthForm {
  const next = switchMode(form, 'recover');
  return form.identity.includes('@') ? { ...next, accountEmail: form.identity } : next;
}

/** The authenticator field keeps digits only, at most six. */
export const authenticatorInput = (typed: string) => typed.replace(/\D/g, '').slice(0, 6);

/** The reset code is upper-cased as typed and at most 16 characters long. */
export const resetCodeInput = (typed: string) => typed.toUpperCase().slice(0, 16);

/** The text of the submit button. */
export function submitLabel(form: Pick<AuthForm, 'mode' | 'codeRequired'>, busy: boolean): string {
  if (busy) return 'Please wait…';
  switch (form.mode) {
    case 'login':
      return form.codeRequired ? 'Verify & login' : 'Login';
    case 'register':
      return 'Create account';
    case 'recover':
      return 'Send reset code';
    case 'reset':
      return 'Reset password';
  }
}

export const RESET_SENT_NOTICE = 'If a Quillmere account uses that email, a code will arrive shortly.';
export const PASSWORD_UPDATED_NOTICE = 'Password updated. Sign in with your new password.';
export const ONLINE_FOOTNOTE = 'Use your Quillmere account to sign in.';
export const LOCAL_FOOTNOTE = 'Local mode: this account stays on this device.';
