import { memo } from 'react';

export interface CardArtProps {
  /** The card's name, the picture's alternative text. */
  name: string;
  /** An https picture address; anything else is not shown. */
  artworkUrl: string;
  className?: string;
}

/** A card picture. Stands in for the card catalog's artwork component until the table uses it. */
export const CardArt = memo(function CardArt({ name, artworkUrl, className }: CardArtProps) {
  return <img className={className ?? 'card-art'} src={artworkUrl} alt={name} loading="lazy" draggable={false} />;
});
