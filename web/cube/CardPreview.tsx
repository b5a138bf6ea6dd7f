import { useCatalogLookup } from '../catalog';
import { ServiceImage } from '../shared/ServiceImage';

/** The previewed card: its image, name, type line and rules text. */
export function CardPreview({ name }: { name: string | null }) {
  return (
    <aside className="cube-preview" aria-label="Card preview">
      <h2 className="cube-preview__title">Card preview</h2>
      {name ? <PreviewedCard name={name} /> : <p className="cube-muted">Hover or focus a card to inspect it.</p>}
    </aside>
  );
}

function PreviewedCard({ name }: { name: string }) {
  const { card, asking } = useCatalogLookup(name);
  return (
    <div className="cube-preview__card">
      {card?.imageUrl && (
        <ServiceImage className="cube-preview__image" src={card.imageUrl} alt={`${name} preview`} fallback={null} />
      )}
      <strong>{name}</strong>
      {card?.typeLine && <span className="cube-muted">{card.typeLine}</span>}
      {/* Nothing is said of the text while the catalog is still asked for it. */}
      {(card || !asking) && <p className="cube-preview__text">{card ? card.oracleText : 'Card text unavailable.'}</p>}
    </div>
  );
}
