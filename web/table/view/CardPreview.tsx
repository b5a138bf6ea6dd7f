import { X } from 'lucide-react';
import type { TableCard, TableState } from '../types';
import { CardArt } from './CardArt';
import { faceImage, hiddenFrom, typeLine } from './cardFace';
import { useCatalogFaceLookup } from './catalogFace';
import { usePreviewTarget, type PreviewStore } from './previewStore';
import { CARD_BACK_URL } from './urls';

interface Props {
  card: TableCard | undefined;
  localPlayerId: string;
  pinned: boolean;
  onUnpin(): void;
}

/** The sidebar's large view of the hovered or pinned card; another player's face-down card stays a card back. */
export function CardPreview({ card, localPlayerId, pinned, onUnpin }: Props) {
  const { face: catalog, asking } = useCatalogFaceLookup(card && !hiddenFrom(card, localPlayerId) ? card.name : '');
  // While the catalog is still asked, its silence says nothing of the card library.
  const text =
    catalog?.oracleText || (asking ? '' : 'Card artwork becomes available after installing the card library.');
  const hidden = card !== undefined && hiddenFrom(card, localPlayerId);
  const image = card && !hidden ? faceImage(card, catalog) : undefined;
  const placeholder = card && !hidden && (
    <div
      className="card-preview__placeholder"
      style={{ background: `linear-gradient(160deg, ${card.palette[1]}, ${card.palette[0]})` }}
    >
      <strong>{card.name}</strong>
      {catalog?.manaCost && <span>{catalog.manaCost}</span>}
      <span>{typeLine(card, catalog)}</span>
      {text !== '' && <p>{text}</p>}
    </div>
  );
  return (
    <section className="card-preview" aria-label="Card preview">
      <header className="card-preview__head">
        <span className="card-preview__title">Card preview</span>
        <span className="card-preview__name">{card && !hidden ? card.name : ''}</span>
        {/* Always drawn, only shown while a card is pinned: pinning then changes the button's opacity
            alone, which the browser applies without painting the table again. Unpinned, it is out of
            reach of the pointer, the keyboard and assistive technology. */}
        <button
          type="button"
          className="card-preview__unpin"
          title="Unpin preview"
          aria-label="Unpin preview"
          onClick={onUnpin}
          {...(pinned ? {} : { inert: true, 'aria-hidden': true, tabIndex: -1 })}
        >
          <X aria-hidden="true" />
        </button>
      </header>
      <div className="card-preview__body">
        {!card && (
          <>
            <img className="card-preview__image" src={CARD_BACK_URL} alt="Face-down card" />
            <p>Hover a visible card to preview it</p>
            <p>Click a card to pin it here</p>
          </>
        )}
        {card && hidden && <img className="card-preview__image" src={CARD_BACK_URL} alt="Face-down card" />}
        {placeholder && image && (
          <CardArt className="card-preview__image" name={image.alt} artworkUrl={image.src} fallback={placeholder} />
        )}
        {placeholder && !image && placeholder}
      </div>
      {card && !hidden && (
        <footer className="card-preview__foot">
          <span>{typeLine(card, catalog)}</span>
          {(catalog?.manaCost || card.manaCost) && <span>{catalog?.manaCost || card.manaCost}</span>}
          {card.annotation !== '' && <span>✎ {card.annotation}</span>}
        </footer>
      )}
    </section>
  );
}

/** The preview of the hovered card, else the pinned one, following the preview's store on its own. */
export function LiveCardPreview({
  cards,
  localPlayerId,
  store,
}: {
  cards: TableState['cards'];
  localPlayerId: string;
  store: PreviewStore;
}) {
  const { hovered, pinned } = usePreviewTarget(store);
  const id = hovered ?? pinned;
  const card = id !== null && Object.hasOwn(cards, id) ? cards[id] : undefined;
  return (
    <CardPreview card={card} localPlayerId={localPlayerId} pinned={pinned !== null} onUnpin={() => store.pin(null)} />
  );
}
