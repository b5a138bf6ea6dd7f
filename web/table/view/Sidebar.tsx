import type { TableCard, TableState } from '../types';
import { CardPreview } from './CardPreview';
import { GameLog } from './GameLog';
import type { TableHandlers } from './handlers';
import { ResolutionPanel } from './ResolutionPanel';
import type { ToolPrompt } from './prompt';
import { TableTools } from './TableTools';

interface Props {
  state: TableState;
  previewCard: TableCard | undefined;
  pinned: boolean;
  onUnpin(): void;
  handlers: TableHandlers;
  openTool(tool: ToolPrompt): void;
  now(): number;
  random(): number;
}

/** Card preview, resolution order, table tools and the game log with chat. */
export function Sidebar({ state, previewCard, pinned, onUnpin, handlers, openTool, now, random }: Props) {
  return (
    <aside className="commander-sidebar" aria-label="Table sidebar">
      <CardPreview card={previewCard} localPlayerId={state.localPlayerId} pinned={pinned} onUnpin={onUnpin} />
      {state.resolutionStack.length > 0 && <ResolutionPanel state={state} handlers={handlers} />}
      <TableTools state={state} handlers={handlers} openDialog={openTool} now={now} random={random} />
      <GameLog state={state} handlers={handlers} />
    </aside>
  );
}
