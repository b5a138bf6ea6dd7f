import { useState, type FormEvent } from 'react';
import { TwoFactorRequiredError } from '../platform/errors';
import type { UserProfile } from '../platform/records';
import {
  AUTH_HEADINGS,
  LOCAL_FOOTNOTE,
  ONLINE_FOOTNOTE,
  PASSWORD_UPDATED_NOTICE,
  RESET_SENT_NOTICE,
  authenticatorInput,
  emptyAuthForm,
  forgotPassword,
  resetCodeInput,
  submitLabel,
  switchMode,
  type AuthForm,
  type AuthMode,
} from './authForm';
import { usePlatform } from '../ui/PlatformContext';

/**
 * The sign-in screen: login, registration, and the two steps of a password reset. `notice` is what
 * the last sign-in's requests answered while its Logout waited, one line each.
 */
export function AuthScreen({
  onAuthenticated,
  notice = '',
}: {
  onAuthenticated: (user: UserProfile) => void;
  notice?: string;
}) {
  const platform = usePlatform();
  const online = platform.isOnline;
  const [form, setForm] = useState<AuthForm>(() => ({ ...emptyAuthForm, notice }));
  const [busy, setBusy] = useState(false);
  const heading = AUTH_HEADINGS[form.mode];
  const set = (patch: Partial<AuthForm>) => setForm((current) => ({ ...current, ...patch }));
  const goTo = (mode: AuthMode) => setForm((current) => switchMode(current, mode));

  async function submit(event: FormEvent) {
    event.preventDefault();
    setForm((current) => ({ ...current, error: '', notice: '' }));
    setBusy(true);
    try {
      if (form.mode === 'recover') {
        const email = form.accountEmail.trim();
        await platform.requestPasswordReset(email);
        setForm((current) => ({ ...switchMode(current, 'reset'), accountEmail: email, notice: RESET_SENT_NOTICE }));
      } else if (form.mode === 'reset') {
        const email = form.accountEmail.trim();
        await platform.confirmPasswordReset(email, form.resetCode, form.newPassword);
        setForm((current) => ({ ...switchMode(current, 'login'), identity: email, notice: PASSWORD_UPDATED_NOTICE }));
      } else if (form.mode === 'login') {
        onAuthenticated(await platform.signIn(form.identity, form.password, form.code));
      } else {
        onAuthenticated(await platform.registerAccount(form.email, form.username, form.displayName, form.password));
      }
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      if (error instanceof TwoFactorRequiredError) set({ codeRequired: true, error: message });
      else set({ error: message });
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="quil-auth">
      <section className="quil-auth__story" aria-label="Quillmere">
        <div className="quil-auth__brand">
          <img src="/quillmere-logo.svg" alt="" width={40} height={40} />
          <span>Quillmere</span>
        </div>
        <div className="quil-auth__story-text rise">
          <p className="quil-auth__kicker">The Morvane Table</p>
          <h1 className="quil-auth__headline">Every game starts with a seat.</h1>
          <p className="quil-auth__lede">Bring your deck. Find your pod. Make the table yours.</p>
          <p className="quil-auth__editions">
            <span>Commander</span>
            {online && (
              <>
                <span className="quil-auth__dot" aria-hidden="true">
                  ·
                </span>
                <span>Vintage Cube</span>
              </>
            )}
          </p>
        </div>
      </section>
      <main className="quil-auth__panel">
        <div className="quil-auth__card rise rise--late">
          <p className="quil-auth__card-kicker">{heading.kicker}</p>
          <h2 className="quil-auth__title">{heading.title}</h2>
          <p className="quil-auth__text">{heading.text}</p>
          {(form.mode === 'login' || form.mode === 'register') && (
            <div className="quil-auth__tabs" role="group" aria-label="Account">
              {(['login', 'register'] as const).map((mode) => (
                <button
                  key={mode}
                  type="button"
                  className={`quil-auth__tab${form.mode === mode ? ' is-active' : ''}`}
                  aria-pressed={form.mode === mode}
                  disabled={busy}
                  onClick={() => goTo(mode)}
                >
                  {mode === 'login' ? 'Login' : 'Register'}
                </button>
              ))}
            </div>
          )}
          <form key={form.mode} className="quil-auth__form" onSubmit={submit}>
            {form.notice !== '' && (
              <p className="quil-auth__notice" role="status">
                {form.notice}
              </p>
            )}
            <Fields form={form} set={set} />
            {form.error !== '' && (
              <p className="quil-auth__error" role="alert">
                {form.error}
              </p>
            )}
            <button type="submit" className="quil-auth__submit" disabled={busy}>
              {submitLabel(form, busy)}
            </button>
            {form.mode === 'login' && online && (
              <button type="button" className="quil-auth__link" disabled={busy} onClick={() => setForm(forgotPassword)}>
                Forgot password?
              </button>
            )}
            {(form.mode === 'recover' || form.mode === 'reset') && (
              <div className="quil-auth__links">
                <button type="button" className="quil-auth__link" disabled={busy} onClick={() => goTo('login')}>
                  Back to login
                </button>
                {form.mode === 'reset' && (
                  <button type="button" className="quil-auth__link" disabled={busy} onClick={() => goTo('recover')}>
                    Request another code
                  </button>
                )}
              </div>
            )}
          </form>
        </div>
        {(form.mode === 'login' || form.mode === 'register') && (
          <p className="quil-auth__footnote">{online ? ONLINE_FOOTNOTE : LOCAL_FOOTNOTE}</p>
        )}
      </main>
    </div>
  );
}

interface FieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: string;
  autoComplete?: string;
  autoFocus?: boolean;
  minLength?: number;
  maxLength?: number;
  pattern?: string;
  title?: string;
  inputMode?: 'numeric';
}

function Field({ label, onChange, ...input }: FieldProps) {
  return (
    <label className="quil-auth__field">
      <span>{label}</span>
      <input {...input} type={input.type ?? 'text'} required onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

function Fields({ form, set }: { form: AuthForm; set: (patch: Partial<AuthForm>) => void }) {
  switch (form.mode) {
    case 'login':
      return (
        <>
          <Field
            label="Email or username"
            value={form.identity}
            autoComplete="username"
            autoFocus={form.notice !== ''}
            onChange={(identity) => set({ identity })}
          />
          <Field
            label="Password"
            type="password"
            value={form.password}
            autoComplete="current-password"
            minLength={8}
            onChange={(password) => set({ password })}
          />
          {form.codeRequired && (
            <Field
              label="Authenticator code"
              value={form.code}
              autoComplete="one-time-code"
              inputMode="numeric"
              pattern="[0-9]{6}"
              maxLength={6}
              autoFocus
              onChange={(typed) => set({ code: authenticatorInput(typed) })}
            />
          )}
        </>
      );
    case 'register':
      return (
        <>
          <Field
            label="Email"
            type="email"
            value={form.email}
            autoComplete="email"
            onChange={(email) => set({ email })}
          />
          <Field
            label="Username"
            value={form.username}
            autoComplete="username"
            onChange={(username) => set({ username })}
          />
          <Field
            label="Display name"
            value={form.displayName}
            autoComplete="nickname"
            onChange={(displayName) => set({ displayName })}
          />
          <Field
            label="Password"
            type="password"
            value={form.password}
            autoComplete="new-password"
            minLength={8}
            onChange={(password) => set({ password })}
          />
        </>
      );
    case 'recover':
      return (
        <Field
          label="Account email"
          type="email"
          value={form.accountEmail}
          autoComplete="email"
          maxLength={254}
          autoFocus
          onChange={(accountEmail) => set({ accountEmail })}
        />
      );
    case 'reset':
      return (
        <>
          <Field
            label="Reset code"
            value={form.resetCode}
            autoComplete="one-time-code"
            maxLength={16}
            pattern="[0-9A-F]{16}"
            title="Enter the 16-character code from the email."
            autoFocus
            onChange={(typed) => set({ resetCode: resetCodeInput(typed) })}
          />
          <Field
            label="New password"
            type="password"
            value={form.newPassword}
            autoComplete="new-password"
            minLength={8}
            maxLength={256}
            onChange={(newPassword) => set({ newPassword })}
          />
        </>
      );
  }
}
