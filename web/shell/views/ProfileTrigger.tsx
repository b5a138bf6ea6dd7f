import { useEffect, useId, useRef, useState } from 'react';
import type { UserProfile } from '../../platform/records';
import { reportLoadFailure } from '../../shared/useLoadEffect';
import { usePlatform } from '../../ui/PlatformContext';
import { ProfilePeek } from './ProfilePeek';

const isUser = (value: unknown): value is UserProfile =>
  typeof value === 'object' && value !== null && typeof (value as { id?: unknown }).id === 'string';

/**
 * "@username": opens and closes the profile popover. The first opening asks the services for the
 * public profile; a user in the answer is shown from then on, anything else is ignored.
 */
export function ProfileTrigger({ user }: { user: UserProfile }) {
  const platform = usePlatform();
  const [shown, setShown] = useState(user);
  const [open, setOpen] = useState(false);
  const asked = useRef(false);
  const popoverId = useId();
  useEffect(() => setShown(user), [user]);

  const toggle = () => {
    setOpen((value) => !value);
    if (asked.current || !user.username) return;
    asked.current = true;
    platform
      .fetchPublicUser(user.username)
      .then((answer) => {
        if (isUser(answer)) setShown(answer);
      })
      .catch((failure) => reportLoadFailure('the public profile', failure));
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
      {open && <ProfilePeek id={popoverId} user={shown} />}
    </span>
  );
}
