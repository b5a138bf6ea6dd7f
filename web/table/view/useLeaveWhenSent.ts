import { useCallback, useEffect, useRef, useState } from 'react';
import type { TableSyncController } from '../sync/tableSync';
import { CLOSED_TABLE_TEXT } from './endGame';

/** Shown while a way off the table waits for the player's last actions. */
export const LEAVE_WAIT_TEXT = 'Waiting for your last actions to reach the table before leaving…';

export interface LeaveWait {
  /** A way off is waiting for the sends on their way. */
  waiting: boolean;
  /** Why the last way off was not taken (a refused send, a closed table); empty when none. */
  refusal: string;
}

const IDLE: LeaveWait = { waiting: false, refusal: '' };

/**
 * The ways off a table (back, the Forge preview, the dialogs' "Leave table"): each goes at once when
 * nothing is on its way; otherwise it waits for every send, the request's own time limit bounding
 * each, and goes only when all of them went through. A refusal or a closed table keeps the player
 * at the table, where it is told, and the next press goes at once.
 */
export function useLeaveWhenSent(controller: TableSyncController) {
  const [wait, setWait] = useState<LeaveWait>(IDLE);
  const waiting = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const leave = useCallback(
    (go: () => void) => {
      if (waiting.current) return;
      if (!controller.sending()) {
        setWait(IDLE);
        return go();
      }
      waiting.current = true;
      setWait({ waiting: true, refusal: '' });
      void controller.whenSent().then((outcome) => {
        waiting.current = false;
        // A view that has gone (the shell moved on) takes no way off of its own.
        if (!mounted.current) return;
        if (outcome.kind === 'sent') {
          setWait(IDLE);
          return go();
        }
        setWait({
          waiting: false,
          refusal: outcome.kind === 'refused' ? outcome.text : controller.getSnapshot().closedText || CLOSED_TABLE_TEXT,
        });
      });
    },
    [controller],
  );
  const forget = useCallback(() => setWait((now) => (now.refusal === '' ? now : { ...now, refusal: '' })), []);
  return { wait, leave, forget };
}
