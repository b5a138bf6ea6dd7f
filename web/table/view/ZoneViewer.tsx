import { X } from 'lucide-react';
import type { TableState, Zone } from '../types';
import { zoneCards } from '../zones';
import { CardView } from './CardView';
import type { TableHandlers } from './handlers';
import { ZONE_NAMES } from './piles';
import { cardCountText } from './ZoneMenu';

export interface ZoneViewerTarget {
  playerId: string;
  zone: Zone;
  /** The chosen top cards of a library, top first; the whole zone when absent. */
  topIds?: string[];
}

interface Props {
  state: TableState;
  target: ZoneViewerTarget;
  handlers: TableHandlers;
  onClose(): void;
}

/** The cards of one zone in a panel near the top of the table; own cards can be dragged and opened. */
export function ZoneViewer({ state, target, handlers, onClose }: Props) {
  const own = target.playerId === state.localPlayerId;
  const all = zoneCards(state, target.playerId, target.zone);
  let cards = target.zone === 'graveyard' || target.zone === 'exile' ? [...all].reverse() : all;
  if (target.topIds) {
    const inLibrary = new Map(all.map((card) => [card.id, card]));
    cards = target.topIds.flatMap((id) => inLibrary.get(id) ?? []);
  }
  const name = ZONE_NAMES[target.zone];
  const title = target.topIds ? `Top ${target.topIds.length} · ${name}` : name;
  const owner = own ? 'Your cards' : (state.players[target.playerId]?.name ?? '');
  return (
    <section className="zone-browser" aria-label={`${name} cards`}>
      <header className="zone-browser__head">
        <div>
          <span className="zone-browser__owner">{owner}</span>
          <h2 className="zone-browser__title">{title}</h2>
          <span className="zone-browser__line">
            {cardCountText(cards.length)} · {own ? 'drag or right-click any card' : 'public zone'}
          </span>
        </div>
        <button
          type="button"
          className="zone-browser__close"
          aria-label="Close zone viewer"
          title="Close zone viewer"
          onClick={onClose}
        >
          <X aria-hidden="true" />
        </button>
      </header>
      {cards.length === 0 ? (
        <p className="zone-browser__empty">This zone is empty.</p>
      ) : (
        <div className="zone-browser__cards">
          {cards.map((card) => (
            <CardView
              key={card.id}
              card={card}
              localPlayerId={state.localPlayerId}
              handlers={handlers}
              variant="battlefield"
              previewOnly={!own}
            />
          ))}
        </div>
      )}
    </section>
  );
}
