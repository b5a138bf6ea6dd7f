import type { UserProfile } from '../../platform/records';
import { accentOf, avatarLetters, displayNameOf, safeAvatarImage } from '../../ui/userView';

type AvatarUser = Pick<UserProfile, 'avatar' | 'avatarImage' | 'accentColor' | 'displayName' | 'username'>;

/** A user's tile: the picture when there is a safe one, else the letters; bordered in the accent. */
export function Avatar({ user, size = 'md' }: { user: AvatarUser; size?: 'sm' | 'md' | 'lg' }) {
  const image = safeAvatarImage(user.avatarImage);
  return (
    <span
      className={`avatar avatar--${size}${image ? ' has-image' : ''}`}
      title={displayNameOf(user)}
      style={{ borderColor: accentOf(user) }}
      aria-hidden="true"
    >
      {image ? <img src={image} alt="" /> : avatarLetters(user)}
    </span>
  );
}
