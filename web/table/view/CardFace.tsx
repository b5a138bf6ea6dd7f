import type { CSSProperties } from 'react';
import type { TableCard } from '../types';
import { CardArt } from './CardArt';
import { faceImage, placeholderWord, typeLine } from './cardFace';
import type { CatalogFace } from './catalogFace';
import { CARD_BACK_URL } from './urls';

interface Props {
  card: TableCard;
  /** Draw the card back: the card is face down, or the viewer may not see it. */
  back: boolean;
  catalog?: CatalogFace;
}

/** A card's face: the card back, its picture, or a placeholder painted from its palette. */
export function CardFace({ card, back, catalog }: Props) {
  if (back) return <img className="card-art" src={CARD_BACK_URL} alt="Face-down card" draggable={false} />;
  const image = faceImage(card, catalog);
  const style = { '--card-a': card.palette[0], '--card-b': card.palette[1] } as CSSProperties;
  const placeholder = (
    <div className="card-placeholder" style={style} aria-hidden="true">
      <span className="card-placeholder__name">{card.name}</span>
      <span className="card-placeholder__art" aria-hidden="true">
        <span className="card-placeholder__circle">{placeholderWord(card)}</span>
      </span>
      <span className="card-placeholder__type">{typeLine(card, catalog)}</span>
    </div>
  );
  return image ? <CardArt name={image.alt} artworkUrl={image.src} fallback={placeholder} /> : placeholder;
}
