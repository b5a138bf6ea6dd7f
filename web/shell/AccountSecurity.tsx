import { ChevronDown, KeyRound, Mail, ShieldCheck, Smartphone } from 'lucide-react';
import { useState, type FormEvent, type ReactNode } from 'react';
import type { UserProfile } from '../platform/records';
import { useStillShown } from '../shared/useStillShown';
import { useSignInWork } from './signInWork';
import { usePlatform } from '../ui/PlatformContext';
import type { Notify } from './Toast';
import { TWO_FACTOR_BUTTONS, codeDigits, twoFactorStep } from './profileForm';

type Message = { text: string; error: boolean } | null;

/** The account security section: sign-in email, password and authenticator codes. */
export function AccountSecurity({
  user,
  notify,
  onUserUpdated,
}: {
  user: UserProfile;
  /** Where an outcome goes that answers after the page is gone. */
  notify: Notify;
  onUserUpdated: (user: UserProfile) => void;
}) {
  const platform = usePlatform();
  const stillShown = useStillShown();
  // Logout waits for a change on its way; its outcome then goes to the notice place.
  const { track, leaving } = useSignInWork();
  const shown = () => stillShown() && !leaving();
  const [email, setEmail] = useState(user.email ?? '');
  const [emailPassword, setEmailPassword] = useState('');
  const [currentPassword, setCurrentPassword] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [confirmPassword, setConfirmPassword] = useState('');
  const [twoFactorPassword, setTwoFactorPassword] = useState('');
  const [code, setCode] = useState('');
  // The pending setup lives only while this page is shown.
  const [secret, setSecret] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<Message>(null);

  const enabled = user.twoFactorEnabled === true;
  const step = twoFactorStep(enabled, secret);

  /**
   * Runs one row's change. Its outcome stands in the section; once the page is gone it goes to the
   * notice place, a failure after `failed`. A success that only this page could use says nothing there.
   */
  const submit =
    (failed: string, operation: () => Promise<string>, toldElsewhere = true) =>
    (event: FormEvent) => {
      event.preventDefault();
      if (busy) return;
      setBusy(true);
      setMessage(null);
      void track(async () => {
        try {
          const text = await operation();
          if (shown()) setMessage({ text, error: false });
          else if (toldElsewhere) notify(text);
        } catch (failure) {
          const text = failure instanceof Error ? failure.message : String(failure);
          if (shown()) setMessage({ text, error: true });
          else notify(`${failed} ${text}`, 'error', { untilDismissed: true });
        } finally {
          setBusy(false);
        }
      });
    };

  const updateEmail = submit('Your sign-in email could not be changed.', async () => {
    onUserUpdated(await platform.changeEmail(user.id, email, emailPassword));
    setEmailPassword('');
    return 'Email updated';
  });
  const updatePassword = submit('Your password could not be changed.', async () => {
    if (newPassword !== confirmPassword) throw new Error('The new passwords do not match.');
    await platform.changePassword(user.id, currentPassword, newPassword);
    setCurrentPassword('');
    setNewPassword('');
    setConfirmPassword('');
    return 'Password updated';
  });
  const twoFactor = submit(
    'Two-factor authentication could not be changed.',
    async () => {
      if (step === 'disable') {
        onUserUpdated(await platform.disableTwoFactor(twoFactorPassword, code));
        setCode('');
        setTwoFactorPassword('');
        return 'Two-factor authentication disabled';
      }
      if (step === 'enable') {
        onUserUpdated(await platform.enableTwoFactor(twoFactorPassword, secret ?? '', code));
        setSecret(null);
        setCode('');
        setTwoFactorPassword('');
        return 'Two-factor authentication enabled';
      }
      setSecret((await platform.setupTwoFactor(twoFactorPassword)).secret);
      return 'Add the key to your authenticator, then enter its code';
    },
    // The key of a setup lives only while the page is shown.
    step !== 'setup',
  );

  return (
    <section className="qm-panel account-security" aria-label="Account security">
      <header className="account-security__head">
        <div>
          <p className="page-heading__kicker">Private settings</p>
          <h2 className="account-security__title">Account security</h2>
          <p className="account-security__line">Manage the credentials you use to sign in.</p>
        </div>
        <ShieldCheck size={30} aria-hidden="true" />
      </header>

      <SecurityRow
        icon={<Mail size={18} aria-hidden="true" />}
        title="Sign-in email"
        description="Change the address used to access your account."
      >
        <form className="security-form" onSubmit={updateEmail}>
          <Field label="New email">
            <input
              type="email"
              required
              autoComplete="email"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
            />
          </Field>
          <Field label="Current password">
            <input
              type="password"
              required
              autoComplete="current-password"
              value={emailPassword}
              onChange={(e) => setEmailPassword(e.target.value)}
            />
          </Field>
          <button type="submit" className="qm-button qm-button--gold" disabled={busy}>
            Update email
          </button>
        </form>
      </SecurityRow>

      <SecurityRow
        icon={<KeyRound size={18} aria-hidden="true" />}
        title="Password"
        description="Use at least 8 characters and keep it unique."
      >
        <form className="security-form security-form--three" onSubmit={updatePassword}>
          <Field label="Current password">
            <input
              type="password"
              required
              autoComplete="current-password"
              value={currentPassword}
              onChange={(e) => setCurrentPassword(e.target.value)}
            />
          </Field>
          <Field label="New password">
            <input
              type="password"
              required
              minLength={8}
              autoComplete="new-password"
              value={newPassword}
              onChange={(e) => setNewPassword(e.target.value)}
            />
          </Field>
          <Field label="Confirm password">
            <input
              type="password"
              required
              minLength={8}
              autoComplete="new-password"
              value={confirmPassword}
              onChange={(e) => setConfirmPassword(e.target.value)}
            />
          </Field>
          <button type="submit" className="qm-button qm-button--gold" disabled={busy}>
            Update password
          </button>
        </form>
      </SecurityRow>

      <SecurityRow
        icon={<Smartphone size={18} aria-hidden="true" />}
        title="Two-factor authentication"
        description={
          enabled
            ? 'Enabled · Authenticator codes protect new logins.'
            : 'Not enabled · Add an extra layer to new logins.'
        }
      >
        {secret !== null && !enabled && (
          <p className="security-hint">
            Add this key manually to any TOTP authenticator app, then enter the generated code.
          </p>
        )}
        <form className="security-form" onSubmit={twoFactor}>
          <Field label="Current password">
            <input
              type="password"
              required
              autoComplete="current-password"
              value={twoFactorPassword}
              onChange={(e) => setTwoFactorPassword(e.target.value)}
            />
          </Field>
          {secret !== null && !enabled && (
            <div className="security-field">
              <span>Setup key</span>
              <code className="security-key">{secret}</code>
            </div>
          )}
          {(secret !== null || enabled) && (
            <Field label="6-digit code">
              <input
                required
                inputMode="numeric"
                autoComplete="one-time-code"
                pattern="[0-9]{6}"
                maxLength={6}
                value={code}
                onChange={(e) => setCode(codeDigits(e.target.value))}
              />
            </Field>
          )}
          <button type="submit" className="qm-button qm-button--gold" disabled={busy}>
            {TWO_FACTOR_BUTTONS[step]}
          </button>
        </form>
      </SecurityRow>

      {message &&
        (message.error ? (
          <p className="inline-alert" role="alert">
            {message.text}
          </p>
        ) : (
          <p className="saved-note" role="status">
            {message.text}
          </p>
        ))}
      <p className="account-security__id">User ID · {user.id}</p>
    </section>
  );
}

function SecurityRow({
  icon,
  title,
  description,
  children,
}: {
  icon: ReactNode;
  title: string;
  description: string;
  children: ReactNode;
}) {
  return (
    <details className="security-row">
      <summary className="security-row__summary">
        <span className="security-row__icon">{icon}</span>
        <span className="security-row__text">
          <strong>{title}</strong>
          <span>{description}</span>
        </span>
        <ChevronDown className="security-row__chevron" size={18} aria-hidden="true" />
      </summary>
      <div className="security-row__body">{children}</div>
    </details>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="security-field">
      <span>{label}</span>
      {children}
    </label>
  );
}
