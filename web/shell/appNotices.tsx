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
import { useStillShown } from '../shared/useStillShown';
import { Toast, useToast, type Notice, type Notify } from './Toast';

interface NoticePlace {
  notice: Notice | null;
  notify: Notify;
  dismiss: (notice: Notice) => void;
  /** Adds a screen's place for the notice; returns the way to take it away. */
  addOutlet(outlet: symbol): () => void;
  /** The outlet that shows the notice: the last one added, the screen drawn over the others. */
  shownIn: symbol | undefined;
}

const NoticePlaceContext = createContext<NoticePlace | null>(null);

/**
 * The page's one place for notices, held above the choice between sign-in, shell and table, so a
 * notice outlives the screen change it tells of (a lobby's start, a page left while its save was on
 * its way). A screen with room for it (the shell's top bar, the lobby room's, a full-window duel's)
 * shows it there through a `NoticeOutlet`; on any other screen it stands at the bottom right.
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
  const [notice, show, dismiss, clear] = useToast();
  const [noticeOwner, setNoticeOwner] = useState<unknown>(owner);
  const [outlets, setOutlets] = useState<readonly symbol[]>([]);
  const current = useRef(owner);
  useLayoutEffect(() => {
    if (current.current !== owner) clear();
    current.current = owner;
  }, [owner, clear]);

  const notify = useCallback<Notify>(
    (text, tone, options) => {
      if (current.current !== owner) return;
      setNoticeOwner(owner);
      show(text, tone, options);
      onNotice?.(text);
    },
    [owner, show, onNotice],
  );
  const addOutlet = useCallback((outlet: symbol) => {
    setOutlets((list) => [...list, outlet]);
    return () => setOutlets((list) => list.filter((other) => other !== outlet));
  }, []);
  // A notice shown for an earlier owner is not shown to this one.
  const visible = noticeOwner === owner ? notice : null;
  const shownIn = outlets.at(-1);
  const value = useMemo(
    () => ({ notice: visible, notify, dismiss, addOutlet, shownIn }),
    [visible, notify, dismiss, addOutlet, shownIn],
  );

  return (
    <NoticePlaceContext.Provider value={value}>
      {children}
      {outlets.length === 0 && <Toast notice={visible} onDismiss={dismiss} />}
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

/**
 * A page's way to the notice place: a failure told once the page has gone (its answer came after
 * the user went elsewhere) stays until the user closes it, as they were not there to see it come.
 */
export function usePageNotify(notify: Notify): Notify {
  const shown = useStillShown();
  return useCallback<Notify>(
    (text, tone, options) =>
      notify(text, tone, tone === 'error' && !shown() ? { ...options, untilDismissed: true } : options),
    [notify, shown],
  );
}

/**
 * Shows the page's notice here, in place of the bottom-right corner, while mounted. A screen drawn
 * over another (a bracket duel over the shell) mounts its outlet later, and holds the notice while
 * it is there, so that no notice is drawn underneath it.
 */
export function NoticeOutlet() {
  const place = useNoticePlace();
  const { addOutlet } = place;
  const [outlet] = useState(() => Symbol('notice outlet'));
  useEffect(() => addOutlet(outlet), [addOutlet, outlet]);
  return <Toast notice={place.shownIn === outlet ? place.notice : null} onDismiss={place.dismiss} />;
}
