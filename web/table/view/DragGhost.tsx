import type { TableCard } from '../types';
import { CardFace } from './CardFace';
import { hiddenFrom } from './cardFace';
import { useCatalogFace } from './catalogFace';

interface Props {
  drag: { card: TableCard; left: number; top: number; width: number; height: number };
  localPlayerId: string;
}

/** The copy of a dragged card under the pointer; an unrevealed library card stays face down. */
export function DragGhost({ drag, localPlayerId }: Props) {
  const { card } = drag;
  const catalog = useCatalogFace(card.name);
  const back = card.faceDown || hiddenFrom(card, localPlayerId) || (card.zone === 'library' && !card.revealed);
  return (
    <div
      className="drag-ghost"
      aria-hidden="true"
      style={{ left: drag.left, top: drag.top, width: drag.width, height: drag.height }}
    >
      <div className="commander-card">
        <CardFace card={card} back={back} catalog={catalog} />
      </div>
    </div>
  );
}
