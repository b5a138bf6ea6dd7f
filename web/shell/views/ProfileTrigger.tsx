import { useId, useState } from 'react';
import type { UserProfile } from '../../platform/records';
import { useStillShown } from '../../shared/useStillShown';
import { usePlatform } from '../../ui/PlatformContext';
import { ProfilePeek } from './ProfilePeek';

const isUser = (value: unknown): value is UserProfile =>
  typeof value === 'object' && value !== null && typeof (value as { id?: unknown }).id === 'string';

/** Where the look-up of a public profile stands; an answer of no user is an answer too. */
type LookUp = { status: 'asking' } | { status: 'failed'; error: Error } | { status: 'known'; user: UserProfile | null };

/**
 * "@username": opens and closes the profile popover. An opening asks the services for the public
 * profile unless it is known or on its way; a user in the answer is shown from then on, and a
 * failure is asked again at the next opening.
 */
export function ProfileTrigger({ user }: { user: UserProfile }) {
  const platform = usePlatform();
  const [open, setOpen] = useState(false);
  // Held by the name asked for: rows are rebuilt on every poll, and another name is another look-up.
  const [lookUp, setLookUp] = useState<{ username: string; state: LookUp } | null>(null);
  const stillShown = useStillShown();
  const popoverId = useId();
  const username = user.username ?? '';
  const current = lookUp !== null && lookUp.username === username ? lookUp.state : undefined;
  const answered = current?.status === 'known' ? current.user : null;
  const shown = answered ?? user;

  const ask = () => {
    const settle = (state: LookUp) => {
      if (stillShown()) setLookUp((last) => (last?.username === username ? { username, state } : last));
    };
    setLookUp({ username, state: { status: 'asking' } });
    platform.fetchPublicUser(username).then(
      (answer) => settle({ status: 'known', user: isUser(answer) ? answer : null }),
      (failure: unknown) =>
        settle({ status: 'failed', error: failure instanceof Error ? failure : new Error(String(failure)) }),
    );
  };
  const toggle = () => {
    setOpen(!open);
    if (!open && username !== '' && (current === undefined || current.status === 'failed')) ask();
  };

  return (
    <span className="profile-trigger">
      <button
        type="button"
        className="profile-trigger__button"
        aria-expanded={open}
        aria-controls={open ? popoverId : undefined}
        onClick={toggle}
        onKeyDown={(event) => {
          if (event.key === 'Escape') setOpen(false);
        }}
      >
        @{shown.username ?? ''}
      </button>
      {open && (
        <ProfilePeek
          id={popoverId}
          user={shown}
          complete={current?.status === 'known' && current.user !== null}
          notFound={current?.status === 'known' && current.user === null}
          failure={
            current?.status === 'failed' ? current.error.message || 'This profile could not be loaded.' : undefined
          }
        />
      )}
    </span>
  );
}
