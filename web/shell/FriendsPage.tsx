import { Check, Search, UserPlus, X } from 'lucide-react';
import { useState } from 'react';
import type { UserProfile } from '../platform/records';
import { knownCount, knownItems, listStateOf } from '../shared/listState';
import { useLoadEffect } from '../shared/useLoadEffect';
import type { ShellPageProps } from './shellPage';
import { usePlatform } from '../ui/PlatformContext';
import { displayNameOf } from '../ui/userView';
import { PageHeading, SectionTitle } from './views/Headings';
import { ListBody } from './views/ListBody';
import { PersonList, PersonRow } from './views/PersonRow';
import './screens.css';

/** The friends page: find people, answer requests, see accepted friends. */
export function FriendsPage({ user, revision, refresh, notify }: ShellPageProps) {
  const platform = usePlatform();
  const [query, setQuery] = useState('');
  // A failed search shows its failure and no results; a failed friends list leaves the last one shown.
  const found = listStateOf(
    useLoadEffect(() => platform.searchPeople(query, user.id), [platform, query, user.id, revision], {
      reset: true,
      showsError: true,
    }),
  );
  const social = useLoadEffect(() => platform.friendsOf(user.id), [platform, user.id, revision], {
    showsError: true,
  });
  const requests = listStateOf({ value: social.value?.requests, error: social.error });
  const friends = listStateOf({ value: social.value?.friends, error: social.error });
  const searched = query.trim();
  // Who is linked already, as far as the page knows: no request can be sent to them.
  const friendIds = new Set(knownItems(friends).map((friend) => friend.id));
  const askerIds = new Set(knownItems(requests).map((request) => request.friendship.fromId));

  const add = async (person: UserProfile) => {
    const name = `@${person.username ?? ''}`;
    try {
      const sent = await platform.requestFriendship(user.id, person.id);
      notify(
        sent ? `Friend request sent to ${name}` : `You and ${name} are already friends or have a request pending.`,
      );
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
        {/* Nothing is searched for a blank query, so there is nothing to say of its result. */}
        {searched !== '' && (
          <ListBody list={found} empty={`No players match "${searched}".`}>
            {(rows) => (
              <ul className="person-list">
                {rows.map((person) => (
                  <li key={person.id}>
                    <PersonRow user={person}>
                      {friendIds.has(person.id) ? (
                        <span className="person-row__link">Friend</span>
                      ) : askerIds.has(person.id) ? (
                        <span className="person-row__link">Asked you</span>
                      ) : (
                        <button
                          type="button"
                          className="qm-button qm-button--small"
                          aria-label={`Add ${displayNameOf(person)}`}
                          onClick={() => void add(person)}
                        >
                          <UserPlus size={15} aria-hidden="true" /> Add
                        </button>
                      )}
                    </PersonRow>
                  </li>
                ))}
              </ul>
            )}
          </ListBody>
        )}
      </section>
      <div className="friends-page__columns">
        <section className="qm-panel" aria-label="Requests">
          <SectionTitle title="Requests" note={knownCount(requests)} />
          <ListBody list={requests} empty="No pending requests.">
            {(rows) => (
              <ul className="person-list">
                {rows.map(({ friendship, from }) => (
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
          </ListBody>
        </section>
        <section className="qm-panel" aria-label="Your friends">
          <SectionTitle title="Your friends" note={knownCount(friends)} />
          <ListBody list={friends} empty="Your accepted friends will appear here.">
            {(rows) => <PersonList people={rows} />}
          </ListBody>
        </section>
      </div>
    </div>
  );
}
