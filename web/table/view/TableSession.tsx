import { useCallback, useRef, useState, type ReactNode } from 'react';
import type { ActiveGame } from '../sync/activeGame';
import { createTableSync, type TableSyncDeps } from '../sync/tableSync';
import { useTableSync } from '../sync/useTableSync';
import { ClosedScreen } from './ClosedScreen';
import { EndGameDialog } from './EndGameDialog';
import {
  afterCompleteAnswer,
  failureText,
  HONOR_AWARDED_TEXT,
  initialEndGame,
  leavingAsksForResult,
  leavingLosesGame,
  type EndGameState,
} from './endGame';
import { LeaveTableDialog } from './LeaveTableDialog';
import { RestoringScreen } from './RestoringScreen';
import type { TableServices } from './tableServices';
import { TableScreen } from './TableScreen';
import { LEAVE_WAIT_TEXT, useLeaveWhenSent } from './useLeaveWhenSent';

interface Props {
  game: ActiveGame;
  cubeId?: string;
  /** Set aside the table's save rather than open it: the screen failed while showing this table. */
  distrustSave?: boolean;
  deps: TableSyncDeps;
  services: TableServices;
  onLeave(): void;
  forgeOffered: boolean;
  onForgePreview(): void;
  fullscreenButton?: ReactNode;
}

/** One opening of a table: its sync controller, the closed screen, and the end-of-game agreement. */
export function TableSession({
  game,
  cubeId,
  distrustSave,
  deps,
  services,
  onLeave,
  forgeOffered,
  onForgePreview,
  fullscreenButton,
}: Props) {
  const [snapshot, controller] = useTableSync(() =>
    createTableSync(
      {
        players: game.players,
        startingLife: game.startingLife,
        seed: game.seed,
        gameId: game.gameId,
        cubeId,
        distrustSave,
      },
      deps,
    ),
  );
  const [dialog, setDialog] = useState<EndGameState>(initialEndGame);
  const [askingToStay, setAskingToStay] = useState(false);
  const { wait: leaveWait, leave: leaveWhenSent, forget: forgetRefusal } = useLeaveWhenSent(controller);
  // Set before a request goes out and cleared when it settles, so a second press in the same
  // moment (before React has drawn "saving") sends nothing.
  const busy = useRef(false);
  const dialogRef = useRef(dialog);
  dialogRef.current = dialog;

  const seats: 2 | 4 = game.players.length === 2 ? 2 : 4;
  const dispatch = useCallback(
    (action: Parameters<typeof controller.dispatchTableAction>[0]) => {
      void controller.dispatchTableAction(action);
    },
    [controller],
  );

  const onBack = () => {
    if (leavingAsksForResult(seats, game.gameId, services.online)) {
      forgetRefusal();
      setDialog((d) => ({ ...d, open: true }));
    } else if (leavingLosesGame(seats, game.gameId, services.online)) setAskingToStay(true);
    else leaveWhenSent(onLeave);
  };

  async function once(run: () => Promise<Partial<EndGameState>>) {
    if (busy.current) return;
    busy.current = true;
    setDialog((d) => ({ ...d, saving: true }));
    let change: Partial<EndGameState>;
    try {
      change = await run();
    } catch (error) {
      change = { resultText: failureText(error) };
    }
    busy.current = false;
    setDialog((d) => ({ ...d, ...change, saving: false }));
  }

  const submit = () => {
    const winner = dialogRef.current.winner;
    if (winner === null) return;
    void once(async () => afterCompleteAnswer(await services.completeGame(game.gameId, winner)));
  };
  const honor = (playerId: string) =>
    void once(async () => {
      await services.awardHonor(game.gameId, playerId);
      return { resultText: HONOR_AWARDED_TEXT };
    });

  const dialogs = (
    <>
      {dialog.open && (
        <EndGameDialog
          state={snapshot.state}
          dialog={dialog}
          onSelect={(winner) => setDialog((d) => (d.saving || d.confirmed ? d : { ...d, winner }))}
          onSubmit={submit}
          onHonor={honor}
          leaveNote={leaveWait.waiting ? LEAVE_WAIT_TEXT : leaveWait.refusal}
          leaving={leaveWait.waiting}
          onClose={() => {
            forgetRefusal();
            setDialog((d) => ({ ...d, open: false }));
          }}
          onLeave={() => leaveWhenSent(onLeave)}
        />
      )}
      {askingToStay && (
        <LeaveTableDialog
          onStay={() => setAskingToStay(false)}
          onLeave={() => {
            // The top bar tells of a wait; a refusal shows in the table's notice.
            setAskingToStay(false);
            leaveWhenSent(onLeave);
          }}
        />
      )}
    </>
  );

  // An open agreement keeps the table under it when the table closes, so an answer on its way is
  // still read; the closed screen follows once the dialog is closed.
  if (snapshot.closed && !dialog.open) {
    return <ClosedScreen seats={seats} text={snapshot.closedText} onLeave={onLeave} />;
  }
  if (!snapshot.historyRead)
    return (
      <RestoringScreen seats={seats} status={snapshot.status} noticeText={snapshot.noticeText} onBack={onBack}>
        {dialogs}
      </RestoringScreen>
    );
  return (
    <TableScreen
      state={snapshot.state}
      status={snapshot.status}
      noticeText={snapshot.noticeText}
      dispatch={dispatch}
      onDismissNotice={() => controller.dismissNotice()}
      onBack={onBack}
      leaving={leaveWait.waiting}
      forgeOffered={forgeOffered}
      onForgePreview={() => leaveWhenSent(onForgePreview)}
      fullscreenButton={fullscreenButton}
      now={deps.now}
      random={deps.random}
    >
      {dialogs}
    </TableScreen>
  );
}
