import { Image as ImageIcon } from 'lucide-react';
import { ServiceImage } from '../shared/ServiceImage';
import { watchCatalogCard } from './watchCatalogCard';
import './catalog.css';

interface Props {
  name: string;
  compact?: boolean;
}

/** A tile filled with a card's artwork, or an image icon with the name while there is none. */
export function CardArtwork({ name, compact = false }: Props) {
  const card = watchCatalogCard(name);
  const empty = (
    <div className={`card-artwork card-artwork--empty${compact ? ' card-artwork--compact' : ''}`}>
      <ImageIcon size={compact ? 15 : 24} aria-hidden="true" />
      <small className="card-artwork__name">{name}</small>
    </div>
  );
  if (!card?.imageUrl) return empty;
  return <ServiceImage className="card-artwork card-artwork--image" src={card.imageUrl} alt={name} fallback={empty} />;
}
