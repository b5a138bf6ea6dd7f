import type { UserProfile } from '../../platform/records';
import { badgeOf } from '../../ui/userView';

/** "[BADGE]" for a user with a badge; nothing otherwise. */
export function Badge({ user }: { user: Pick<UserProfile, 'badge'> }) {
  const badge = badgeOf(user);
  if (!badge) return null;
  return <strong className={`official-badge official-badge--${badge.modifier}`}>{badge.text}</strong>;
}
