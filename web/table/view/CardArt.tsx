import { memo, type ReactNode } from 'react';
import { ServiceImage } from '../../shared/ServiceImage';

export interface CardArtProps {
  /** The card's name, the picture's alternative text. */
  name: string;
  /** An https picture address; anything else is not shown. */
  artworkUrl: string;
  className?: string;
  /** Drawn instead when the picture cannot load (the card service is out of reach). */
  fallback: ReactNode;
}

/** A card picture. Stands in for the card catalog's artwork component until the table uses it. */
export const CardArt = memo(function CardArt({ name, artworkUrl, className, fallback }: CardArtProps) {
  return (
    <ServiceImage
      className={className ?? 'card-art'}
      src={artworkUrl}
      alt={name}
      loading="lazy"
      draggable={false}
      fallback={fallback}
    />
  );
});
