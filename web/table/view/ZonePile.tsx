import { Archive, Ban, Skull } from 'lucide-react';
import { ServiceImage } from '../../shared/ServiceImage';
import type { TableCard } from '../types';
import { useCatalogFace } from './catalogFace';
import type { TableHandlers } from './handlers';
import { pileFace, pileTop, ZONE_NAMES } from './piles';
import { CARD_BACK_URL, safeArtworkUrl } from './urls';

interface Props {
  cards: readonly TableCard[];
  zone: 'library' | 'graveyard' | 'exile';
  own: boolean;
  playerId: string;
  localPlayerId: string;
  handlers: TableHandlers;
}

const ICONS = { library: Archive, graveyard: Skull, exile: Ban } as const;

/** The picture of a visible top card: the catalog's image (never the chosen artwork), else its name. */
function TopCard({ card }: { card: TableCard }) {
  const catalog = useCatalogFace(card.name);
  const src = safeArtworkUrl(catalog?.imageUrl);
  const name = <span className="zone-pile__name">{card.name}</span>;
  return src ? <ServiceImage className="zone-pile__image" src={src} alt={card.name} fallback={name} /> : name;
}

/** A library, graveyard or exile pile: its top card, count and name; the own library draws a card on click. */
export function ZonePile({ cards, zone, own, playerId, localPlayerId, handlers }: Props) {
  const face = pileFace(cards, zone, localPlayerId);
  const name = ZONE_NAMES[zone];
  const top = pileTop(cards, zone);
  const Icon = ICONS[zone];
  const title = own
    ? zone === 'library'
      ? 'Library — drag the top card, click to draw, right-click for actions'
      : `${name} — drag the top card, click to view, right-click for actions`
    : `${name} · ${cards.length} cards`;
  const onClick = () => {
    if (zone === 'library') {
      if (own) handlers.dispatch({ type: 'DRAW_CARD', playerId });
    } else {
      handlers.viewZone?.(playerId, zone);
    }
  };
  const previewable = face.kind === 'card' && top !== undefined;
  return (
    <button
      type="button"
      className={`commander-zone-button zone-pile zone-pile--${zone}`}
      data-drop-zone={own ? zone : undefined}
      data-card-id={face.kind === 'card' ? face.card.id : undefined}
      data-drag-card-id={own ? top?.id : undefined}
      title={title}
      disabled={!own && zone === 'library'}
      onClick={onClick}
      onMouseEnter={previewable ? () => handlers.hoverCard(top.id) : undefined}
      onMouseLeave={previewable ? () => handlers.hoverCard(null) : undefined}
    >
      <span className="zone-pile__face">
        {face.kind === 'card' && <TopCard card={face.card} />}
        {face.kind === 'back' && <img className="zone-pile__image" src={CARD_BACK_URL} alt="" />}
        {face.kind === 'icon' && <Icon aria-hidden="true" className="zone-pile__icon" />}
        <span className="zone-pile__count">{cards.length}</span>
      </span>
      <span className="zone-pile__label">{name}</span>
    </button>
  );
}
