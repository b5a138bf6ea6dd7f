import { ServiceImage } from '../shared/ServiceImage';
import { manaSymbolUrl, type ManaColor } from './manaSymbolUrl';
import './catalog.css';

interface Props {
  color: ManaColor;
  /** The symbol's accessible name; without one the symbol is decoration beside text that says it. */
  label?: string;
  /** Drawn size in pixels. */
  size?: number;
}

/**
 * A mana symbol: the card service's image, or, when that cannot load, the symbol itself (its letter
 * in a round badge of its colour) under the same name.
 */
export function ManaSymbol({ color, label, size = 16 }: Props) {
  const named = label ? { role: 'img', 'aria-label': label } : { 'aria-hidden': true as const };
  const badge = (
    <span
      className={`mana-symbol mana-symbol--badge mana-symbol--${color}`}
      style={{ width: size, height: size, fontSize: Math.round(size * 0.62) }}
      {...named}
    >
      {color}
    </span>
  );
  return (
    <ServiceImage
      className="mana-symbol"
      src={manaSymbolUrl(color)}
      alt={label ?? ''}
      width={size}
      height={size}
      draggable={false}
      fallback={badge}
    />
  );
}
