import { watchCatalogCard } from '../catalog';
import { ServiceImage } from '../shared/ServiceImage';

interface Props {
  name: string;
  label?: string;
  chosen?: boolean;
  disabled?: boolean;
  onClick?: () => void;
  onPreview: (name: string) => void;
}

/** A card as a button: its catalog image, or its name while there is none; hover or focus previews it. */
export function CardTile({ name, label, chosen = false, disabled = false, onClick, onPreview }: Props) {
  const card = watchCatalogCard(name);
  const nameText = <span className="cube-tile__name">{name}</span>;
  return (
    <button
      type="button"
      className={`cube-tile${chosen ? ' is-chosen' : ''}`}
      aria-label={label ?? name}
      aria-pressed={onClick && chosen ? true : undefined}
      disabled={disabled}
      onClick={onClick}
      onMouseEnter={() => onPreview(name)}
      onFocus={() => onPreview(name)}
    >
      {card?.imageUrl ? <ServiceImage src={card.imageUrl} alt="" loading="lazy" fallback={nameText} /> : nameText}
    </button>
  );
}
