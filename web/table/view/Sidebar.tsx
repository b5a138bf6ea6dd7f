import { memo } from 'react';
import type { TableState } from '../types';
import { LiveCardPreview } from './CardPreview';
import { GameLog } from './GameLog';
import type { TableHandlers } from './handlers';
import { ResolutionPanel } from './ResolutionPanel';
import type { PreviewStore } from './previewStore';
import type { ToolPrompt } from './prompt';
import { TableTools } from './TableTools';

interface Props {
  state: TableState;
  preview: PreviewStore;
  handlers: TableHandlers;
  openTool(tool: ToolPrompt): void;
  now(): number;
  random(): number;
}

/** Card preview, resolution order, table tools and the game log with chat. */
export const Sidebar = memo(function Sidebar({ state, preview, handlers, openTool, now, random }: Props) {
  return (
    <aside className="commander-sidebar" aria-label="Table sidebar">
      <LiveCardPreview cards={state.cards} localPlayerId={state.localPlayerId} store={preview} />
      {state.resolutionStack.length > 0 && <ResolutionPanel state={state} handlers={handlers} />}
      <TableTools state={state} handlers={handlers} openDialog={openTool} now={now} random={random} />
      <GameLog state={state} handlers={handlers} />
    </aside>
  );
});
