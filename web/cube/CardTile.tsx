import { watchCatalogCard } from '../catalog';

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
      {card?.imageUrl ? <img src={card.imageUrl} alt="" loading="lazy" /> : <span className="cube-tile__name">{name}</span>}
    </button>
  );
}
