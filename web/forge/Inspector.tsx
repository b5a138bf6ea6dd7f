import { X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { watchCatalogCard } from '../catalog';
import { ServiceImage } from '../shared/ServiceImage';
import { CARD_BACK, CardTile } from './CardTile';
import type { OpenZone } from './choices';
import { useMatch } from './matchContext';
import { seatName } from './seatNames';

export const ZONE_LABELS = { command: 'Command', graveyard: 'Graveyard', exile: 'Exile' } as const;

/** "Card preview": the inspected card's picture, its other face and its rules text. */
export function Inspector({ name }: { name: string }) {
  const [flipped, setFlipped] = useState(false);
  useEffect(() => setFlipped(false), [name]);
  const card = watchCatalogCard(name === 'Face down' ? '' : name);
  const otherName = card?.otherFaceName ?? '';
  const other = watchCatalogCard(flipped && otherName ? otherName : '');
  const hasOther = !!otherName && (!!card?.otherFaceImageUrl || !!other?.imageUrl);
  if (name === '') return <p className="forge-muted">Hover, focus or select a card to inspect it.</p>;
  const shown = flipped && hasOther ? otherName : name;
  const image =
    name === 'Face down'
      ? CARD_BACK
      : flipped && hasOther
        ? (card?.otherFaceImageUrl ?? other?.imageUrl)
        : card?.imageUrl;
  const oracle = flipped && hasOther ? other?.oracleText : card?.oracleText;
  return (
    <div className="forge-inspector__card">
      <h4>{shown}</h4>
      {hasOther && (
        <button type="button" className="qm-button" onClick={() => setFlipped(!flipped)}>
          View {flipped ? name : otherName}
        </button>
      )}
      {image && <ServiceImage className="forge-inspector__image" src={image} alt={shown} fallback={null} />}
      {oracle && (
        <details>
          <summary>Rules text</summary>
          <p className="forge-inspector__oracle">{oracle}</p>
        </details>
      )}
    </div>
  );
}

/** The open graveyard, exile or command zone of one seat. */
export function ZonePanel({ zone, onClose }: { zone: OpenZone; onClose(): void }) {
  const match = useMatch();
  const seat = (match.board.view.players ?? []).find((s) => s.id === zone.seatId);
  if (!seat) return null;
  const cards = seat[zone.zone];
  return (
    <section
      className="forge-zone-panel"
      tabIndex={0}
      aria-label={`${seatName(match.seats, seat.id)} ${ZONE_LABELS[zone.zone]}`}
    >
      <header>
        <h4>
          {seatName(match.seats, seat.id)} · {ZONE_LABELS[zone.zone]} · {cards.length}
        </h4>
        <button type="button" className="qm-icon-button" aria-label="Close zone" title="Close zone" onClick={onClose}>
          <X size={16} />
        </button>
      </header>
      {zone.zone === 'command' &&
        seat.commanders.map((c) => (
          <p key={c.id} className="forge-muted">
            {c.name} · Commander tax: +{c.tax} mana
          </p>
        ))}
      {cards.length === 0 ? (
        <p className="forge-muted">No cards in this zone.</p>
      ) : (
        <div className="forge-zone-panel__cards">
          {cards.map((c) => (
            <CardTile key={c.id} card={c} place="zone" />
          ))}
        </div>
      )}
    </section>
  );
}
