import { LogOut, Medal, Moon, Sun, Upload } from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type FormEvent } from 'react';
import { AccountSecurity } from './AccountSecurity';
import type { ShellPageProps } from './shellPage';
import { usePlatform } from '../ui/PlatformContext';
import {
  BIO_MAX,
  DISPLAY_NAME_MAX,
  levelFigures,
  previewUser,
  profileFormOf,
  type ProfileFormValues,
} from './profileForm';
import { leagueFigures } from './league';
import { reducePhoto } from './reducePhoto';
import { useReveal } from '../shared/useReveal';
import { useStillShown } from '../shared/useStillShown';
import { useSignInWork } from './signInWork';
import { applyTheme, themeOf } from './theme';
import { displayNameOf } from '../ui/userView';
import { Avatar } from './views/Avatar';
import { Badge } from './views/Badge';
import { RecordCounts } from './views/RecordCounts';
import { TierBadge } from '../ui/TierBadge';
import './screens.css';

/** The player's card, the personalisation form, account security and sign-out. */
export function ProfilePage({ user, notify, onUserUpdated, onSignOut }: ShellPageProps) {
  const platform = usePlatform();
  // A save that answers after the user went to another page, or pressed Logout, tells its outcome
  // in the notice place; Logout waits for it.
  const stillShown = useStillShown();
  const { track, leaving, signingOut } = useSignInWork();
  const shown = () => stillShown() && !leaving();
  const [form, setForm] = useState<ProfileFormValues>(() => profileFormOf(user));
  const [message, setMessage] = useState('');
  // A ref as well as the state: a second press before the re-render must not send again.
  const [saving, setSaving] = useState(false);
  const saveRunning = useRef(false);
  // A photo's failure stands by the upload button, which is where the user is looking.
  const [photoFailed, setPhotoFailed] = useState(false);
  const [photoAlertRef, revealPhotoAlert] = useReveal<HTMLParagraphElement>();
  const fileInput = useRef<HTMLInputElement>(null);
  const storedTheme = themeOf(user);

  // A stored theme that changes (a save, another tab's answer) becomes the form's choice again.
  useEffect(() => setForm((current) => ({ ...current, theme: storedTheme })), [storedTheme]);

  // The chosen theme shows at once; however the page closes, the stored theme comes back.
  useEffect(() => {
    applyTheme(form.theme);
    return () => applyTheme(storedTheme);
  }, [form.theme, storedTheme]);

  const change = (patch: Partial<ProfileFormValues>) => setForm((current) => ({ ...current, ...patch }));
  const figures = levelFigures(user);
  const preview = previewUser(user, form);

  const choosePhoto = async (file: File | undefined) => {
    if (!file) return;
    try {
      change({ avatarImage: await reducePhoto(file) });
      setMessage('');
      setPhotoFailed(false);
    } catch (failure) {
      setMessage(failure instanceof Error ? failure.message : String(failure));
      setPhotoFailed(true);
      revealPhotoAlert();
    } finally {
      if (fileInput.current) fileInput.current.value = '';
    }
  };

  const save = (event: FormEvent) => {
    event.preventDefault();
    if (saveRunning.current) return;
    saveRunning.current = true;
    setSaving(true);
    setPhotoFailed(false);
    void track(saveForm);
  };
  const saveForm = async () => {
    try {
      const saved = await platform.saveProfile(user.id, { ...form, bio: form.bio.slice(0, BIO_MAX) });
      onUserUpdated(saved);
      if (shown()) setMessage('Profile saved');
      else notify('Profile saved');
    } catch (failure) {
      const text = failure instanceof Error ? failure.message : String(failure);
      if (shown()) setMessage(text);
      else notify(`Your profile could not be saved. ${text}`, 'error', { untilDismissed: true });
    } finally {
      saveRunning.current = false;
      if (shown()) setSaving(false);
    }
  };

  return (
    <div className="profile-page" style={{ '--profile-accent': form.accentColor } as CSSProperties}>
      <section className="picture-area profile-banner" aria-label="Player card">
        <div className="profile-banner__top">
          <p className="home-hero__kicker">Player profile</p>
          <button type="button" className="qm-button qm-button--ghost" disabled={signingOut} onClick={onSignOut}>
            <LogOut size={16} aria-hidden="true" /> {signingOut ? 'Signing out…' : 'Logout'}
          </button>
        </div>
        <div className="profile-banner__card">
          <Avatar user={preview} size="lg" />
          <div className="profile-banner__who">
            <h1 className="profile-banner__name">
              {form.displayName.trim() !== '' ? form.displayName : displayNameOf(user)}
            </h1>
            <span className="profile-banner__handle">
              @{user.username ?? ''} <Badge user={user} />
            </span>
          </div>
          <div className="profile-banner__medal">
            <Medal size={22} aria-hidden="true" />
            <span>LEVEL</span>
            <strong>{figures.level}</strong>
          </div>
        </div>
        <div className="profile-banner__xp">
          <span>
            {figures.xpText}
            <span className="profile-banner__to-next">{figures.toNextText}</span>
          </span>
          <progress
            className="profile-banner__bar"
            max={figures.barMax}
            value={figures.barValue}
            aria-label="Experience to the next level"
          />
        </div>
      </section>

      <RecordCounts user={user} className="profile-record" gamesLabel="Games played" label="Player statistics">
        <div>
          <dt>Commander league</dt>
          <dd className="profile-record__league">
            <TierBadge rank={user.leagueRank} />
            <span>{leagueFigures(user).points} points</span>
          </dd>
        </div>
      </RecordCounts>

      <form className="qm-panel profile-form" onSubmit={save} aria-label="Personalization">
        <header>
          <p className="page-heading__kicker">Personalization</p>
          <h2 className="profile-form__title">Make it yours</h2>
          <p className="profile-form__line">Preview your player card above, then save your changes.</p>
        </header>
        <div className="profile-form__columns">
          <fieldset className="profile-form__group">
            <legend>Public identity</legend>
            <label className="security-field">
              <span>Display name</span>
              <input
                value={form.displayName}
                maxLength={DISPLAY_NAME_MAX}
                onChange={(e) => change({ displayName: e.target.value })}
              />
            </label>
            <label className="security-field">
              <span>Bio</span>
              <textarea
                rows={3}
                maxLength={BIO_MAX}
                placeholder="Tell your pod something about you…"
                value={form.bio}
                onChange={(e) => change({ bio: e.target.value.slice(0, BIO_MAX) })}
              />
            </label>
            <div className="profile-form__photo">
              <label className="qm-button profile-form__upload">
                <Upload size={16} aria-hidden="true" /> Upload photo
                <input
                  ref={fileInput}
                  type="file"
                  accept="image/*"
                  aria-label="Profile photo"
                  className="visually-hidden"
                  onChange={(e) => void choosePhoto(e.target.files?.[0])}
                />
              </label>
              {form.avatarImage && (
                <button type="button" className="qm-button" onClick={() => change({ avatarImage: undefined })}>
                  Remove photo
                </button>
              )}
            </div>
            {photoFailed && message !== '' && (
              <p ref={photoAlertRef} className="inline-alert" role="alert">
                {message}
              </p>
            )}
          </fieldset>
          <fieldset className="profile-form__group">
            <legend>Appearance</legend>
            <div className="profile-form__themes" role="group" aria-label="Interface theme">
              <span className="security-field__caption">Interface theme</span>
              <button
                type="button"
                className="theme-choice"
                aria-pressed={form.theme === 'dark'}
                onClick={() => change({ theme: 'dark' })}
              >
                <Moon size={16} aria-hidden="true" />
                <strong>Dark</strong>
                <span>Obsidian</span>
              </button>
              <button
                type="button"
                className="theme-choice"
                aria-pressed={form.theme === 'light'}
                onClick={() => change({ theme: 'light' })}
              >
                <Sun size={16} aria-hidden="true" />
                <strong>Light</strong>
                <span>Parchment</span>
              </button>
            </div>
            <label className="security-field profile-form__accent">
              <span>Interface accent</span>
              <span className="profile-form__accent-row">
                <input
                  type="color"
                  aria-label="Interface accent"
                  value={form.accentColor}
                  onChange={(e) => change({ accentColor: e.target.value })}
                />
                <code>{form.accentColor}</code>
              </span>
            </label>
          </fieldset>
        </div>
        <footer className="profile-form__footer">
          {message === 'Profile saved' ? (
            <p className="saved-note" role="status">
              {message}
            </p>
          ) : message !== '' && !photoFailed ? (
            <p className="inline-alert" role="alert">
              {message}
            </p>
          ) : (
            <span />
          )}
          <button type="submit" className="qm-button qm-button--gold" disabled={saving}>
            {saving ? 'Saving…' : 'Save profile'}
          </button>
        </footer>
      </form>

      <AccountSecurity user={user} notify={notify} onUserUpdated={onUserUpdated} />

      <p className="fan-content-notice">
        Card names and artwork belong to their owners. Quillmere is an unofficial fan project and is not endorsed by
        them.
      </p>
    </div>
  );
}
