import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { Toast, useToast, type Notice, type Notify } from './Toast';

interface NoticePlace {
  notice: Notice | null;
  notify: Notify;
  /** Counts a screen that shows the notice itself; returns the way to stop counting it. */
  addOutlet(): () => void;
}

const NoticePlaceContext = createContext<NoticePlace | null>(null);

/**
 * The page's one place for notices, held above the choice between sign-in, shell and table, so a
 * notice outlives the screen change it tells of (a lobby's start, a page left while its save was on
 * its way). A screen with room for it (the shell's top bar, the lobby room's) shows it there through
 * a `NoticeOutlet`; on any other screen it stands at the bottom right.
 *
 * Notices belong to one signed-in session, named by `owner` (compared by identity): when it changes
 * the notice shown goes, and a `notify` taken under an earlier owner shows nothing, so an answer that
 * arrives after its user signed out tells the next screen nothing.
 */
export function NoticePlace({
  owner,
  onNotice,
  children,
}: {
  owner: unknown;
  /** Hears every notice shown for the owner (the sign-out keeps those told while it waits). */
  onNotice?: (text: string) => void;
  children: ReactNode;
}) {
  const [notice, show] = useToast();
  const [noticeOwner, setNoticeOwner] = useState<unknown>(owner);
  const [outlets, setOutlets] = useState(0);
  const current = useRef(owner);
  useLayoutEffect(() => {
    current.current = owner;
  }, [owner]);

  const notify = useCallback<Notify>(
    (text, tone) => {
      if (current.current !== owner) return;
      setNoticeOwner(owner);
      show(text, tone);
      onNotice?.(text);
    },
    [owner, show, onNotice],
  );
  const addOutlet = useCallback(() => {
    setOutlets((count) => count + 1);
    return () => setOutlets((count) => count - 1);
  }, []);
  // A notice shown for an earlier owner is not shown to this one.
  const visible = noticeOwner === owner ? notice : null;
  const value = useMemo(() => ({ notice: visible, notify, addOutlet }), [visible, notify, addOutlet]);

  return (
    <NoticePlaceContext.Provider value={value}>
      {children}
      {outlets === 0 && <Toast notice={visible} />}
    </NoticePlaceContext.Provider>
  );
}

function useNoticePlace(): NoticePlace {
  const place = useContext(NoticePlaceContext);
  if (!place) throw new Error('Notices need a NoticePlace');
  return place;
}

/** Shows a notice in the page's notice place, for the session signed in when it was taken. */
export const useNotify = (): Notify => useNoticePlace().notify;

/** Shows the page's notice here, in place of the bottom-right corner, while mounted. */
export function NoticeOutlet() {
  const place = useNoticePlace();
  const { addOutlet } = place;
  useEffect(() => addOutlet(), [addOutlet]);
  return <Toast notice={place.notice} />;
}
