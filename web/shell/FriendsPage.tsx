import { Check, Search, UserPlus, X } from 'lucide-react';
import { useState } from 'react';
import type { UserProfile } from '../platform/records';
import { useLoadEffect } from '../shared/useLoadEffect';
import type { ShellPageProps } from './shellPage';
import { usePlatform } from '../ui/PlatformContext';
import { displayNameOf } from '../ui/userView';
import { EmptyNote, PageHeading, SectionTitle } from './views/Headings';
import { PersonRow } from './views/PersonRow';
import './screens.css';

/** The friends page: find people, answer requests, see accepted friends. */
export function FriendsPage({ user, revision, refresh, notify }: ShellPageProps) {
  const platform = usePlatform();
  const [query, setQuery] = useState('');
  // A failed search shows its failure and no results; a failed friends list leaves the last one shown.
  const found = useLoadEffect(() => platform.searchPeople(query, user.id), [platform, query, user.id, revision], {
    fallback: [],
    showsError: true,
  });
  const friends = useLoadEffect(() => platform.friendsOf(user.id), [platform, user.id, revision], {
    what: 'the friends and requests',
  });
  const results = found.value ?? [];
  const searched = query.trim();
  const social = friends.value ?? { friends: [], requests: [] };

  const add = async (person: UserProfile) => {
    try {
      await platform.requestFriendship(user.id, person.id);
      notify(`Friend request sent to @${person.username ?? ''}`);
      setQuery('');
      refresh();
    } catch (failure) {
      notify((failure as Error).message, 'error');
    }
  };
  const answer = async (friendshipId: string, accept: boolean) => {
    try {
      await platform.answerFriendship(friendshipId, accept);
      refresh();
    } catch (failure) {
      notify((failure as Error).message, 'error');
    }
  };

  return (
    <div className="friends-page">
      <PageHeading kicker="Social" title="Friends" text="Find players once, then invite them to every game." />
      <section className="qm-panel friends-search" aria-label="Find players">
        <label className="search-field">
          <Search size={17} aria-hidden="true" />
          <input
            type="search"
            value={query}
            placeholder="Search by username"
            aria-label="Search by username"
            onChange={(event) => setQuery(event.target.value)}
          />
        </label>
        {found.error ? (
          <p className="form-error" role="alert">
            {found.error.message}
          </p>
        ) : (
          searched !== '' &&
          !found.loading &&
          results.length === 0 && <EmptyNote>No players match "{searched}".</EmptyNote>
        )}
        {results.length > 0 && (
          <ul className="person-list">
            {results.map((person) => (
              <li key={person.id}>
                <PersonRow user={person}>
                  <button
                    type="button"
                    className="qm-button qm-button--small"
                    aria-label={`Add ${displayNameOf(person)}`}
                    onClick={() => void add(person)}
                  >
                    <UserPlus size={15} aria-hidden="true" /> Add
                  </button>
                </PersonRow>
              </li>
            ))}
          </ul>
        )}
      </section>
      <div className="friends-page__columns">
        <section className="qm-panel" aria-label="Requests">
          <SectionTitle title="Requests" note={social.requests.length} />
          {social.requests.length === 0 ? (
            <EmptyNote>No pending requests.</EmptyNote>
          ) : (
            <ul className="person-list">
              {social.requests.map(({ friendship, from }) => (
                <li key={friendship.id}>
                  <PersonRow user={from ?? { id: friendship.fromId, username: '' }}>
                    <button
                      type="button"
                      className="qm-button qm-button--small"
                      onClick={() => void answer(friendship.id, true)}
                    >
                      <Check size={15} aria-hidden="true" /> Accept
                    </button>
                    <button
                      type="button"
                      className="qm-button qm-button--small qm-button--icon"
                      aria-label={`Decline ${from ? displayNameOf(from) : 'request'}`}
                      title="Decline"
                      onClick={() => void answer(friendship.id, false)}
                    >
                      <X size={15} aria-hidden="true" />
                    </button>
                  </PersonRow>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="qm-panel" aria-label="Your friends">
          <SectionTitle title="Your friends" note={social.friends.length} />
          {social.friends.length === 0 ? (
            <EmptyNote>Your accepted friends will appear here.</EmptyNote>
          ) : (
            <ul className="person-list">
              {social.friends.map((friend) => (
                <li key={friend.id}>
                  <PersonRow user={friend} />
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>
    </div>
  );
}
