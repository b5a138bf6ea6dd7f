import type { TableCard } from '../types';
import { CardView } from './CardView';
import type { TableHandlers } from './handlers';

/** The cards on the stack in ascending order; the drop target "stack". */
export function StackTray({
  cards,
  localPlayerId,
  handlers,
}: {
  cards: readonly TableCard[];
  localPlayerId: string;
  handlers: TableHandlers;
}) {
  return (
    <div className="stack-tray" data-drop-zone="stack" aria-label="Stack" role="group">
      <span className="stack-tray__label">{cards.length > 0 ? `Stack ${cards.length}` : 'Stack'}</span>
      {cards.map((card) => (
        <CardView
          key={card.id}
          card={card}
          localPlayerId={localPlayerId}
          handlers={handlers}
          variant="compact"
          previewOnly={card.ownerId !== localPlayerId}
        />
      ))}
    </div>
  );
}
